/*
 * Plays the interface of a level as a user would and checks gold, texts, buttons and scene
 * changes. Each fixture test first writes the saved settings, because the scene is loaded with
 * them, then opens "Level 2" and taps objects found by their path below the screens' root. Results
 * are read back from GameController, the saved values and the interface objects. Some tests call
 * the UIManager handlers directly; that bypasses the state of the buttons and shows that the
 * handlers refuse on their own. The last test also looks into the rendered frame.
 */
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/platform/StoredSettings.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/combat/CharacterManager.h"
#include "game/core/TempSaveLoad.h"
#include "game/flow/GameController.h"
#include "game/grid/GridManager.h"
#include "game/input/InputAdapter.h"
#include "game/monetization/AdsHelper.h"
#include "support/TestPaths.h"

namespace {

// A returning player on the grid of a level, with the gold and shop levels given.
class ScreensTest : public ::testing::Test {
 protected:
  // Settings other than these must be written before this call, since it loads the scene. Passing
  // 0 for terms leaves them unaccepted, so their pop-up opens over the level.
  void Open(int gold, int weaponLevel = 0, int terms = 1) {
    tw_->Settings().SetInt("FirstLevelComplited", 1);
    tw_->Settings().SetInt("PreMergeTutorComplited", 1);
    tw_->Settings().SetInt("MergeTutorComplited", 1);
    tw_->Settings().SetInt("Gold", gold);
    tw_->Settings().SetInt("Level_UpgradeWeapon", weaponLevel);
    tw_->Settings().SetInt("IsShowTerms", terms);
    ASSERT_TRUE(tw_.LoadScene("Level 2"));
    tw_.Frames(2);
    ui_ = UIManager::Instance();
    ASSERT_NE(ui_, nullptr);
  }
  // The object at a path of names below the screens' root, active or not.
  engine::GameObject* Find(const std::string& path) {
    // Starts from the current instance rather than ui_, so paths still resolve after a test has
    // reloaded the level or moved to the next one.
    engine::Transform* t = &UIManager::Instance()->GetTransform();
    size_t from = 0;
    // Takes one name per round. For "GridScreen/ShopBuy", 18 characters long, the names end at 10
    // and 18; from then becomes 19 and the loop stops. A missing name makes t null and stops it
    // early.
    while (t && from <= path.size()) {
      const size_t to = std::min(path.find('/', from), path.size());
      const std::string name = path.substr(from, to - from);
      engine::Transform* next = nullptr;
      // Children are visited by index, which includes inactive ones; among siblings of the same
      // name the first wins.
      for (int i = 0; i < t->ChildCount() && !next; ++i)
        if (t->GetChild(i)->GetGameObject().Name() == name) next = t->GetChild(i);
      t = next;
      from = to + 1;
    }
    EXPECT_NE(t, nullptr) << path;
    return t ? &t->GetGameObject() : nullptr;
  }
  std::string TextOf(const std::string& path) {
    engine::GameObject* go = Find(path);
    return go ? go->GetComponent<engine::Text>()->GetText() : "<missing " + path + ">";
  }
  // A press of the pointer on the centre of an interface object.
  void Tap(const std::string& path) {
    engine::GameObject* go = Find(path);
    ASSERT_NE(go, nullptr) << path;
    const engine::Vec2 at = go->GetComponent<engine::RectTransform>()->ScreenRect().Center();
    tw_.PointerDown(at);
    // A frame runs between press and release so that the interface sees them as two events. The
    // click passes through the normal pointer input, so a disabled button does not react.
    tw_.Frames(1);
    tw_.PointerUp(at);
    tw_.Frames(1);
  }
  bool Enabled(const std::string& path) {
    return Find(path)->GetComponent<engine::Button>()->IsInteractable();
  }

  engine::TestWorld tw_{engine::WorldConfig{MC_TEST_ASSETS_DIR, 1}};
  // Set by Open and belongs to that scene; after a level change it must be fetched again.
  UIManager* ui_ = nullptr;
};

TEST_F(ScreensTest, BuyingAUnitTakesThePriceAndPutsItOnTheGrid) {
  Open(0);
  // the prices of the game's economy table: the first unit, then one step more
  const int first = GameController::COST_Buy1, second = first + GameController::COST_BuyK;
  // The test ends with 50 gold and expects the rows to be refused, which makes sense only while
  // these prices are above 50.
  ASSERT_LT(50, GameController::COST_Weapon1);
  ASSERT_LT(50, GameController::COST_Gold1);
  // Exactly enough for two units with 50 left over, so charging the wrong price for either one
  // shows in the remaining gold.
  GameController::SetGold(first + second + 50);
  const int before = CharacterManager::Instance()->StartCount();
  EXPECT_EQ(TextOf("GridScreen/ShopBuy/Price/Cost"), std::to_string(first));
  Tap("GridScreen/ShopBuy");
  EXPECT_EQ(GameController::Gold(), second + 50);
  EXPECT_EQ(GameController::BuyCount(), 1);
  EXPECT_EQ(CharacterManager::Instance()->StartCount(), before + 1);
  EXPECT_EQ(TextOf("GridScreen/ShopBuy/Price/Cost"), std::to_string(second));
  EXPECT_EQ(TextOf("TopBar/GoldCounter/Gold"), std::to_string(second + 50));
  Tap("GridScreen/ShopBuy");
  EXPECT_EQ(GameController::Gold(), 50);
  // 50 gold: every row is refused and shows it
  for (const char* row : {"GridScreen/ShopBuy", "GridScreen/ShopWeapon", "GridScreen/ShopGold"})
    EXPECT_FALSE(Enabled(row)) << row;
  EXPECT_FALSE(Find("GridScreen/ShopBuy/Price")->ActiveSelf());
  EXPECT_TRUE(Find("GridScreen/ShopBuy/AdOffer")->ActiveSelf()) << "the buy row offers the ad instead";
  // The handlers are called past the disabled buttons: they have to check the gold themselves and
  // leave both the gold and the buy count alone.
  ui_->OnClickBuyPlayer();
  ui_->OnClickUpgradeWeapon();
  ui_->OnClickUpgradeGold();
  EXPECT_EQ(GameController::Gold(), 50);
  EXPECT_EQ(GameController::BuyCount(), 2);
}

TEST_F(ScreensTest, AFullGridRefusesTheUnit) {
  Open(100000);
  while (CharacterManager::Instance()->StartCount() < GridManager::COUNT) ui_->OnClickBuyPlayer();
  // The loop above ends only when the grid is full, so the starting gold has to cover all its
  // units. The amounts are noted after it, and one more purchase must neither charge nor count.
  const int gold = GameController::Gold(), bought = GameController::BuyCount();
  ui_->OnClickBuyPlayer();
  EXPECT_EQ(GameController::Gold(), gold);
  EXPECT_EQ(GameController::BuyCount(), bought);
}

// At the ends of the int range (a damaged or endlessly played profile) a purchase still counts without
// wrapping: the price stops at the int range and so does the number of units bought.
TEST_F(ScreensTest, ABuyAtTheEndOfTheIntRangeDoesNotWrap) {
  Open(0);
  // The price grows with the number of units bought, so at this count it would pass the int range
  // and is held at INT_MAX.
  GameController::SetBuyCount(INT_MAX);
  GameController::SetGold(INT_MAX);
  EXPECT_EQ(GameController::CostBuyPlayer(), INT_MAX);
  ui_->OnClickBuyPlayer();
  // Gold equal to the price is enough to buy, and paying it leaves exactly 0.
  EXPECT_EQ(GameController::Gold(), 0);
  EXPECT_EQ(GameController::BuyCount(), INT_MAX);
}

TEST_F(ScreensTest, TheWeaponRowStopsAtItsTopLevel) {
  // Level 15 is one below the top, so a single purchase reaches the limit.
  Open(10000, 15);
  EXPECT_EQ(TextOf("GridScreen/ShopWeapon/Price/Cost"), "3850");
  Tap("GridScreen/ShopWeapon");
  EXPECT_EQ(GameController::LevelUpgradeWeapon(), 16);
  EXPECT_EQ(GameController::Gold(), 10000 - 3850);
  EXPECT_EQ(TextOf("GridScreen/ShopWeapon/Level"), "LEVEL 16");
  EXPECT_FALSE(Enabled("GridScreen/ShopWeapon"));
  EXPECT_TRUE(Find("GridScreen/ShopWeapon/Max")->ActiveSelf());
  EXPECT_FALSE(Find("GridScreen/ShopWeapon/Price")->ActiveSelf());
  // Setting the gold refreshes the rows, and this amount is far above the last price, so what
  // keeps the button disabled is the level and not a lack of gold.
  GameController::SetGold(100000);
  EXPECT_FALSE(Enabled("GridScreen/ShopWeapon")) << "more gold does not enable it again";
  ui_->OnClickUpgradeWeapon();
  EXPECT_EQ(GameController::LevelUpgradeWeapon(), 16);
}

TEST_F(ScreensTest, OnlyTheWeaponButtonPlaysTheWeaponUpgradeSound) {
  Open(10000);
  auto& audio = engine::AudioSystem::Of(tw_.world());
  auto weaponSounds = [&] {
    int n = 0;
    // Adds 1 for each played clip with that name; the comparison converts to 0 or 1.
    for (const auto& p : audio.Played()) n += p.clip == "WeaponUpgrade";
    return n;
  };
  // Drops whatever was played while the level opened, so the counts come from the taps alone.
  audio.ClearPlayed();
  Tap("GridScreen/ShopGold");
  Tap("GridScreen/ShopBuy");
  EXPECT_EQ(weaponSounds(), 0);
  Tap("GridScreen/ShopWeapon");
  EXPECT_EQ(weaponSounds(), 1);
}

TEST_F(ScreensTest, TheBumpAndTheFlashRestartWithEveryPurchase) {
  Open(1000);
  UpgradeWidget* gold = ui_->widgetGold.Get();
  EXPECT_TRUE(gold->ShineRunning());
  Tap("GridScreen/ShopGold");
  EXPECT_TRUE(gold->BumpRunning());
  EXPECT_TRUE(Find("GridScreen/ShopGold/Flash")->ActiveSelf());
  // Half a second is longer than both effects; the widget must then be back at its normal scale
  // and not left slightly enlarged.
  tw_.Seconds(0.5f);
  EXPECT_FALSE(gold->BumpRunning());
  EXPECT_FALSE(Find("GridScreen/ShopGold/Flash")->ActiveSelf());
  EXPECT_FLOAT_EQ(Find("GridScreen/ShopGold")->GetTransform().LocalScale().x, 1.0f);
}

TEST_F(ScreensTest, TheTierBadgeShowsTheHighestTierOfTheGrid) {
  // Written before Open because the units of the grid are read from the settings when the level
  // loads.
  tw_->Settings().SetInt("Tier 0", 3);
  Open(0);
  // Lets the portrait's scale animation finish; the last check expects it at full size.
  tw_.Seconds(1.0f);
  EXPECT_EQ(TextOf("GridScreen/TierBadge/Number"), "3/12");
  engine::GameObject* portrait = Find("GridScreen/TierBadge/Portrait");
  EXPECT_EQ(portrait->GetComponent<engine::Image>()->Sprite(), "Tier 3");
  EXPECT_FLOAT_EQ(portrait->GetTransform().LocalScale().x, 1.0f);
}

TEST(UIManagerOfferTest, OfferedTierByHighestTierAndFlag) {
  // A tier of -1 means no offer. Without the flag the offered tier rises from 2 to 5 with the
  // highest tier, except that 8 gives none. With the flag set, 0, 7 and 8 give none, while 9 still
  // offers 5.
  struct Case {
    int maxTier;
    bool shown;
    int tier;
  };
  for (const Case& c :
       {Case{0, false, 2}, Case{1, false, 2}, Case{2, false, 3}, Case{4, false, 3}, Case{5, false, 4},
        Case{6, false, 5}, Case{7, false, 5}, Case{8, false, -1}, Case{9, false, 5}, Case{12, false, 5},
        Case{0, true, -1}, Case{7, true, -1}, Case{8, true, -1}, Case{9, true, 5}})
    EXPECT_EQ(UIManager::OfferedTier(c.maxTier, c.shown), c.tier) << c.maxTier << " " << c.shown;
}

TEST_F(ScreensTest, TriplingTheLevelsGoldTurnsTheButtonIntoContinue) {
  Open(1000);
  // The tripled total is 3 * 350 = 1050, but just the two extra shares are paid: 1000 + 2 * 350 =
  // 1700.
  GameController::SetGoldByLevel(350);
  ui_->SetWin();
  EXPECT_TRUE(Find("WinScreen")->ActiveSelf());
  EXPECT_FALSE(Find("WinScreen/Window/NoThanks")->ActiveSelf());
  tw_.Seconds(3.1f);
  EXPECT_TRUE(Find("WinScreen/Window/NoThanks")->ActiveSelf()) << "no-thanks shows after 3 s";
  Tap("WinScreen/Window/Triple");
  EXPECT_EQ(GameController::Gold(), 1000) << "no rewarded ad is ready: the button does nothing";
  EXPECT_EQ(tw_->Scenes().ActiveScene().Name(), "Level 2");

  // Calls the reward handler directly, as if an ad had been watched to its end, since none is
  // ready in the test.
  ui_->OnTripleReward(true);
  EXPECT_EQ(GameController::Gold(), 1700);
  EXPECT_EQ(TextOf("WinScreen/Window/Total/Value"), "1050");
  EXPECT_EQ(TextOf("WinScreen/Window/Triple/Caption"), "Continue");
  EXPECT_FALSE(Find("WinScreen/Window/Triple/AdIcon")->ActiveSelf());
  EXPECT_FALSE(Find("WinScreen/Window/NoThanks")->ActiveSelf());
  // The same button now leads on to the next level instead of asking for an ad.
  Tap("WinScreen/Window/Triple");
  tw_.Frames(1);
  EXPECT_EQ(tw_->Scenes().ActiveScene().Name(), "Level 3");
}

// A level's gold near the end of the int range (income upgrades of a damaged profile): the tripling pays
// and shows up to the int range instead of wrapping to a negative sum.
TEST_F(ScreensTest, TriplingAHugeLevelsGoldStopsAtTheIntRange) {
  Open(1000);
  // The smallest amount whose double leaves the int range: 1073741824 * 2 is 2147483648, one more
  // than INT_MAX, even before the 1000 gold already owned is added.
  GameController::SetGoldByLevel(INT_MAX / 2 + 1);
  ui_->SetWin();
  ui_->OnTripleReward(true);
  EXPECT_EQ(GameController::Gold(), INT_MAX);
  EXPECT_EQ(TextOf("WinScreen/Window/Total/Value"), std::to_string(INT_MAX));
}

TEST_F(ScreensTest, TheTermsOpenOnTheFirstFrameUntilAccepted) {
  Open(0, 0, 0);
  tw_.Seconds(0.5f);
  engine::GameObject* window = Find("TermsPopUp/Window");
  EXPECT_FLOAT_EQ(window->GetTransform().LocalScale().x, 1.0f);
  Tap("TermsPopUp/Window/PrivacyLink");
  tw_.Seconds(0.5f);
  EXPECT_FLOAT_EQ(window->GetTransform().LocalScale().x, 1.0f) << "the link leaves the pop-up open";
  EXPECT_EQ(TempSaveLoad::GetInt("IsShowTerms", 0), 0);
  // until they are accepted a held finger does not drive the run
  GameController::Instance()->ClickStartRun();
  // The finger is held for half a second, long enough for the run to react if the open pop-up did
  // not block it.
  tw_.PointerDown({360, 300});
  tw_.Seconds(0.5f);
  EXPECT_EQ(InputAdapter::InputZ, 0.0f);
  // The finger must be lifted first, so that the tap on the accept button is a press of its own.
  tw_.PointerUp({360, 300});
  tw_.Frames(1);
  Tap("TermsPopUp/Window/Accept");
  tw_.PointerDown({360, 300});
  tw_.Seconds(0.5f);
  EXPECT_GT(InputAdapter::InputZ, 0.0f) << "accepted: the finger drives";
  EXPECT_FLOAT_EQ(window->GetTransform().LocalScale().x, 0.0f);
  EXPECT_EQ(TempSaveLoad::GetInt("IsShowTerms", 0), 1);
  // Accepting the terms also records the consent that the ads ask for.
  EXPECT_TRUE(AdsHelper::HasUserConsent());
  // the next level does not ask again
  GameController::Instance()->RestartLevel();
  tw_.Seconds(0.5f);
  // The restart loads the scene again, so the window is looked up anew; the pointer from above
  // belongs to the old scene.
  EXPECT_FLOAT_EQ(Find("TermsPopUp/Window")->GetTransform().LocalScale().x, 0.0f);
}

TEST_F(ScreensTest, LosingShowsTryAgainWhichReloadsTheLevel) {
  Open(0);
  GameController::Instance()->ClickStartRun();
  tw_.Frames(1);
  EXPECT_FALSE(Find("GridScreen")->ActiveSelf());
  EXPECT_TRUE(Find("RestartButton")->ActiveSelf());
  GameController::Instance()->Lose();
  EXPECT_TRUE(Find("LoseScreen")->ActiveSelf());
  EXPECT_FALSE(Find("RestartButton")->ActiveSelf());
  // The reference turns false once its object is destroyed. Comparing plain pointers would prove
  // less, because the new controller could be placed at the old one's address.
  engine::Ref<GameController> oldController(GameController::Instance());
  Tap("LoseScreen/Window/TryAgain");
  tw_.Frames(2);
  EXPECT_EQ(tw_->Scenes().ActiveScene().Name(), "Level 2");
  // Asserted before the game state is read, so that a reload which leaves no controller stops the
  // test here.
  ASSERT_TRUE(GameController::IsInitiated());
  EXPECT_FALSE(oldController) << "the scene was loaded anew";
  EXPECT_EQ(GameController::GameState(), GameState::Grid);
}

}  // namespace

namespace {

// The slot's units: every child but the backdrop and the slot's camera.
std::vector<engine::GameObject*> UnitsIn(engine::GameObject& slot) {
  // The result holds plain pointers to objects the scene owns; they go stale when the slot's unit
  // is replaced.
  std::vector<engine::GameObject*> out;
  engine::Transform& t = slot.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) {
    engine::GameObject& c = t.GetChild(i)->GetGameObject();
    if (c.Name() != "Stage" && c.Name() != "UnitCamera") out.push_back(&c);
  }
  return out;
}

}  // namespace

TEST_F(ScreensTest, TheNewTierScreenShowsTheTiersUnitTurningInItsSlot) {
  Open(0);
  // The screen is opened directly, without a merge; the frame after it lets the slot's picture be
  // drawn before the last frame is read.
  ui_->ShowNewTier(3);
  tw_.Frames(1);
  engine::GameObject* slot = Find("NewTierScreen/Window/Content");
  ASSERT_NE(slot, nullptr);
  std::vector<engine::GameObject*> units = UnitsIn(*slot);
  ASSERT_EQ(units.size(), 1u);
  for (auto* r : units[0]->GetComponentsInChildren<engine::MeshRenderer>())
    EXPECT_EQ(r->GetGameObject().Layer(), slot->Layer()) << "only the slot's camera draws the unit";

  const engine::RenderFrame& frame = engine::RenderSystem::Of(tw_.world()).LastFrame();
  ASSERT_EQ(frame.overlays.size(), 1u);
  EXPECT_GT(frame.overlays[0].batchCount, 0u);
  // The overlay has to cover the slot's rectangle to within half a pixel, otherwise the unit would
  // be drawn beside its window.
  const engine::Rect r = slot->GetComponent<engine::RectTransform>()->ScreenRect();
  EXPECT_NEAR(frame.overlays[0].viewportMin.x, r.x, 0.5f);
  EXPECT_NEAR(frame.overlays[0].viewportMin.y, r.y, 0.5f);
  EXPECT_NEAR(frame.overlays[0].viewportSize.x, r.width, 0.5f);
  EXPECT_NEAR(frame.overlays[0].viewportSize.y, r.height, 0.5f);
  // Each batch covers a run of instances beginning at firstInstance, and column 3 of an instance's
  // matrix is its position. Anything the main view draws within 1.0 of the unit would be the unit
  // itself showing up in the level.
  for (const engine::MeshBatch& b : frame.meshBatches)
    for (uint32_t i = 0; i < b.instanceCount; ++i)
      EXPECT_GT(glm::distance(engine::Vec3(frame.instances[b.firstInstance + i][3]),
                              units[0]->GetTransform().Position()),
                1.0f)
          << "the main view leaves the unit out";

  const engine::Quat before = units[0]->GetTransform().LocalRotation();
  tw_.Frames(60);  // one second: an eighth of a turn
  // The inverse of the old rotation times the new one is the turn made in between, so the unit's
  // starting direction does not matter. With 8 seconds for a turn, one second gives 360 / 8 = 45
  // degrees.
  const float turned =
      glm::degrees(glm::angle(glm::inverse(before) * units[0]->GetTransform().LocalRotation()));
  EXPECT_NEAR(turned, 360.0f / ui_->tierModelTurnSeconds, 3.0f);
  // After a full turn the difference from the start must be the same as before; a wrong speed
  // would add up over this time and leave the 3 degree tolerance.
  tw_.Frames(static_cast<int>(60 * ui_->tierModelTurnSeconds));  // and a whole turn more
  EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(before) * units[0]->GetTransform().LocalRotation())),
              360.0f / ui_->tierModelTurnSeconds, 3.0f);

  // The earlier units list is stale from here on, so the slot is read again; two units would mean
  // the first was not removed.
  ui_->ShowNewTier(4);  // a second new tier replaces the unit
  tw_.Frames(1);
  EXPECT_EQ(UnitsIn(*slot).size(), 1u);
  ui_->ClickHideNewTier();
  tw_.Frames(1);
  // Closing the screen must also stop the slot's camera, or it would go on drawing over the level.
  EXPECT_TRUE(engine::RenderSystem::Of(tw_.world()).LastFrame().overlays.empty());
}
