#include "game/levels/LevelSceneRules.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/scene/AssetValidator.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "game/combat/CharacterManager.h"
#include "game/levels/SceneCustomManager.h"
#include "game/world/Castle.h"

namespace game {

namespace {

template <class T>
size_t Count(const std::vector<engine::GameObject*>& roots) {
  size_t n = 0;
  for (engine::GameObject* root : roots) n += root->GetComponentsInChildren<T>(true).size();
  return n;
}

// A crowd level (one with a crowd manager; the slingshot mode and the show-case scenes have none) is
// won only by breaking the castle's door: without a castle every run ends in a time-out.
void CheckCrowdLevel(const std::vector<engine::GameObject*>& roots, const std::string& file,
                     std::vector<engine::DataError>& errors) {
  if (Count<CharacterManager>(roots) > 0 && Count<Castle>(roots) == 0)
    errors.push_back(
        {file, "$", "a level with a CharacterManager needs a Castle: the crowd could never win it"});
  for (engine::GameObject* root : roots)
    for (const CharacterManager* crowd : root->GetComponentsInChildren<CharacterManager>(true))
      if (crowd->enemiesCount > CharacterManager::kMaxEnemiesCount)
        errors.push_back({file, "$",
                          "CharacterManager.enemiesCount: at most " +
                              std::to_string(CharacterManager::kMaxEnemiesCount) + " castle enemies, not " +
                              std::to_string(crowd->enemiesCount)});
}

// The level sequencing plays its list in order and for ever: an empty list, a name that no scene has or
// the start-up scene (which only loads the next level) would leave the player without a level.
void CheckLevelList(const std::vector<engine::GameObject*>& roots, const std::string& file,
                    std::vector<engine::DataError>& errors) {
  for (engine::GameObject* root : roots)
    for (SceneCustomManager* sequence : root->GetComponentsInChildren<SceneCustomManager>(true)) {
      engine::World& world = root->GetWorld();
      const auto& build = world.GetProject().BuildList();
      if (sequence->sceneNames.empty())
        errors.push_back({file, "$", "the level list (SceneCustomManager.sceneNames) is empty"});
      for (size_t i = 0; i < sequence->sceneNames.size(); ++i) {
        const std::string& name = sequence->sceneNames[i];
        const std::string where = "SceneCustomManager.sceneNames[" + std::to_string(i) + "] \"" + name + "\"";
        std::error_code ec;
        if (world.GetProject().BuildIndex(name) < 0 &&
            (!engine::SceneManager::IsPlainSceneName(name) ||
             !std::filesystem::exists(world.GetAssets().PathOf("scenes", name), ec)))
          errors.push_back(
              {file, "$",
               where + ": no such scene (not in the build list, no file scenes/" + name + ".json)"});
        else if (!build.empty() && build.front() == name)
          errors.push_back({file, "$", where + ": the start-up scene is not a level"});
      }
    }
}

}  // namespace

void RegisterLevelSceneRules() {
  engine::AssetValidator::AddSceneRule(&CheckCrowdLevel);
  engine::AssetValidator::AddSceneRule(&CheckLevelList);
}

}  // namespace game
