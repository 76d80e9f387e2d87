/*
 * Checks that values, instances and listeners kept in class-wide storage do not leak from one
 * engine::TestWorld into the next. The tests change or fill that storage in a first world and then
 * look at it from outside that world's life or from a second one. Values, registered instances and
 * cached layer numbers are examined once a new world has started, while event listeners are
 * examined as soon as their world has ended.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/TestWorld.h"
#include "game/combat/CharacterBase.h"
#include "game/core/LayersAndTagsUtility.h"
#include "game/core/LevelEvents.h"
#include "game/core/TempSaveLoad.h"
#include "game/flow/GameController.h"
#include "game/grid/GridManager.h"
#include "game/input/InputAdapter.h"
#include "game/input/InputSystem.h"
#include "game/input/MainJoystick.h"
#include "support/TempDir.h"

using engine::Json;

namespace {

// The game's class-wide values: changed in one world, back at their defaults in the next.
TEST(ClassStateResetTest, ANewWorldStartsFromTheDefaults) {
  // The two functions capture nothing and work on static members, so they can run in one world and
  // be asked again in the next.
  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<bool()> isDefault;
  };
  const std::vector<Case> cases{
      {"GridManager::COUNT", [] { GridManager::COUNT = 12; }, [] { return GridManager::COUNT == 9; }},
      {"InputAdapter::InputZ", [] { InputAdapter::InputZ = 0.7f; },
       [] { return InputAdapter::InputZ == 0.0f; }},
      {"GameController::MaxLevelUpgradeGold", [] { GameController::MaxLevelUpgradeGold = 3; },
       [] { return GameController::MaxLevelUpgradeGold == 16; }},
      {"GameController::MaxLevelUpgradeWeapon", [] { GameController::MaxLevelUpgradeWeapon = 4; },
       [] { return GameController::MaxLevelUpgradeWeapon == 16; }},
      {"TempSaveLoad::_goldDefaultValue", [] { TempSaveLoad::_goldDefaultValue = 5; },
       [] { return TempSaveLoad::_goldDefaultValue == 200; }},
      {"TempSaveLoad::_timer", [] { TempSaveLoad::_timer = 42; },
       [] { return TempSaveLoad::_timer == 0.0f; }},
      {"BehaviourSingleton::NEED_DEBUG", [] { GridManager::NEED_DEBUG = true; },
       [] { return !GridManager::NEED_DEBUG; }},
  };
  for (const auto& c : cases) {
    // Held by pointer so that this world can be ended before the second one is made, with the
    // change happening during its life.
    auto first = std::make_unique<engine::TestWorld>();
    c.change();
    // Guards the row itself: a change that happened to write the default would let the check after
    // the reset pass without proving anything.
    ASSERT_FALSE(c.isDefault()) << c.name;
    first.reset();
    engine::TestWorld second;
    EXPECT_TRUE(c.isDefault()) << c.name;
  }
}

TEST(ClassStateResetTest, RegisteredInstancesBelongToTheirWorld) {
  // the first world is still alive, so its objects are too: only the reset forgets them
  engine::TestWorld first;
  first.LoadSceneJson(Json::parse(R"({"objects": [
      {"name": "save", "components": [{"type": "TempSaveLoad"}]},
      {"name": "swipe", "components": [{"type": "InputSystem"}]},
      {"name": "stick", "components": [{"type": "MainJoystick"}]}]})"));
  // The instances register while the scene loads, without a frame. These checks come first because
  // a scene that registered nothing would satisfy the expectations below just as well.
  ASSERT_TRUE(TempSaveLoad::IsInitiated());
  ASSERT_NE(InputSystem::Instance(), nullptr);
  ASSERT_NE(MainJoystick::Instance(), nullptr);
  // Creating this world is the step under test; nothing is loaded into it, so a non-null instance
  // could only be left over from the first.
  engine::TestWorld second;
  EXPECT_FALSE(TempSaveLoad::IsInitiated());
  EXPECT_EQ(InputSystem::Instance(), nullptr);
  EXPECT_EQ(MainJoystick::Instance(), nullptr);
}

TEST(ClassStateResetTest, LayerCachesFollowTheWorldsLayerTable) {
  // The same layer name sits at index 3 in one project and at index 6 in the other. A number
  // cached in the first world and kept would show up as 3 in the last check.
  test_support::TempDir a, b;
  a.Write("project.json", R"({"layers": ["Default", "", "", "Player"]})");
  b.Write("project.json", R"({"layers": ["Default", "", "", "", "", "", "Player"]})");
  {
    engine::TestWorld first({a.path()});
    EXPECT_EQ(LayersAndTagsUtility::Player(), 3);
  }
  engine::TestWorld second({b.path()});
  EXPECT_EQ(LayersAndTagsUtility::Player(), 6);
}

TEST(ClassStateResetTest, AnEndingWorldLeavesNoListenerOnClassWideEvents) {
  // Declared outside the block so that the handles outlive the world and can be asked afterwards
  // whether they are still active.
  std::vector<engine::Subscription> handles;
  {
    engine::TestWorld tw;
    handles.push_back(CharacterBase::PlayerFinished.Subscribe([](CharacterBase*) {}));
    handles.push_back(CharacterBase::PlayerActivateAction.Subscribe([](CharacterBase*) {}));
    handles.push_back(CharacterBase::DeathAction.Subscribe([](CharacterBase*) {}));
    handles.push_back(InputAdapter::NeedMoveXAction.Subscribe([](float) {}));
    handles.push_back(GameController::GoldChanged.Subscribe([] {}));
    handles.push_back(LevelEvents::EnemyDied.Subscribe([] {}));
    handles.push_back(LevelEvents::TierMade.Subscribe([](int) {}));
    handles.push_back(LevelEvents::WinReached.Subscribe([] {}));
    handles.push_back(LevelEvents::LossReached.Subscribe([] {}));
  }
  // Nobody has unsubscribed, so a count of 0 can only come from the end of the world.
  EXPECT_EQ(CharacterBase::PlayerFinished.Count(), 0u);
  EXPECT_EQ(CharacterBase::PlayerActivateAction.Count(), 0u);
  EXPECT_EQ(CharacterBase::DeathAction.Count(), 0u);
  EXPECT_EQ(InputAdapter::NeedMoveXAction.Count(), 0u);
  EXPECT_EQ(GameController::GoldChanged.Count(), 0u);
  EXPECT_EQ(LevelEvents::EnemyDied.Count(), 0u);
  EXPECT_EQ(LevelEvents::TierMade.Count(), 0u);
  EXPECT_EQ(LevelEvents::WinReached.Count(), 0u);
  EXPECT_EQ(LevelEvents::LossReached.Count(), 0u);
  // Emptying the lists is not enough: whoever still holds a handle must also be able to see that
  // it no longer listens.
  for (auto& h : handles) EXPECT_FALSE(h.Active());
}

}  // namespace
