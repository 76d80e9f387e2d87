#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/Haptics.h"
#include "engine/platform/StoredSettings.h"
#include "engine/testing/TestWorld.h"
#include "game/combat/CharacterBase.h"
#include "game/combat/CharacterManager.h"
#include "game/core/TempSaveLoad.h"
#include "game/flow/GameController.h"
#include "game/grid/GridManager.h"
#include "game/input/InputAdapter.h"
#include "game/world/CameraController.h"
#include "game/world/Castle.h"
#include "support/TestPaths.h"

// The smallest level for the crowd manager, on the game's own assets: progress store, game controller,
// a bare camera controller, the crowd manager template, the merge grid, a castle and a floor. Tests set
// stored values first, then Load() with the objects they need (JSON object entries) and overrides of
// the crowd manager's fields.
class CrowdScene : public testing::Test {
 protected:
  CrowdScene() : tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1}) {
    tw->Settings().SetInt("FirstLevelComplited", 1);
  }

  // Loads the level and runs its first frame (the crowd manager's Initiate).
  void Load(const std::string& objects = "", const std::string& crowdFields = "", float castleZ = 12.0f) {
    const std::string crowd =
        crowdFields.empty() ? "" : R"(, "components": [{"type": "CharacterManager", )" + crowdFields + "}]";
    const std::string doc = R"({"objects": [
        {"name": "save", "components": [{"type": "TempSaveLoad"}]},
        {"name": "game", "components": [{"type": "GameController"}]},
        {"name": "camera", "components": [{"type": "CameraController"}]},
        {"template": "CharacterManager")" +
                            crowd + R"(},
        {"template": "MergeGrid"},
        {"template": "Castle", "position": [0, 0, )" +
                            std::to_string(castleZ) + R"(]},
        {"name": "Floor", "layer": "Ground", "position": [0, -0.5, 20],
         "components": [{"type": "BoxCollider", "size": [40, 1, 120]}]})" +
                            (objects.empty() ? "" : ",\n" + objects) + "]}";
    std::vector<engine::DataError> errors;
    ASSERT_NE(tw.LoadSceneJson(engine::Json::parse(doc), "Level", engine::LoadSceneMode::Single, &errors),
              nullptr);
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    tw.Frames(1);
    ASSERT_NE(CharacterManager::Instance(), nullptr);
  }

  // Tiers of the grid cells as stored before the level loads (-1 empty).
  void StoreTiers(const std::vector<int>& tiers) {
    for (size_t i = 0; i < tiers.size(); ++i) tw->Settings().SetInt("Tier " + std::to_string(i), tiers[i]);
  }

  // The start button, then long enough for every grid unit to be running.
  void StartRun() {
    GameController::Instance()->ClickStartRun();
    tw.Seconds(0.55f);
  }

  CharacterManager& crowd() { return *CharacterManager::Instance(); }
  GridCell& Cell(int i) { return *GridManager::Instance()->GridCells[static_cast<size_t>(i)]; }
  CharacterBase* Unit(const std::string& name) {
    engine::GameObject* go = tw->Find(name);
    return go ? go->GetComponent<CharacterBase>() : nullptr;
  }
  static std::vector<CharacterBase*> Units(const std::vector<engine::Ref<CharacterBase>>& list) {
    std::vector<CharacterBase*> out;
    for (const auto& r : list) out.push_back(r.Get());
    return out;
  }
  static bool Contains(const std::vector<engine::Ref<CharacterBase>>& list, const CharacterBase* unit) {
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.Get() == unit; });
  }
  int Pulses(engine::HapticKind kind) {
    const auto& p = engine::HapticsService::Of(tw.world()).Pulses();
    return static_cast<int>(std::count(p.begin(), p.end(), kind));
  }
  // A unit of the crowd reached the finish.
  static void Finish(CharacterBase* unit) { CharacterBase::PlayerFinished.Invoke(unit); }

  engine::TestWorld tw;
};
