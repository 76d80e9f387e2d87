#include "game/levels/LevelSceneRules.h"

#include <string>
#include <vector>

#include "engine/scene/AssetValidator.h"
#include "engine/scene/GameObject.h"
#include "game/combat/CharacterManager.h"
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
}

}  // namespace

void RegisterLevelSceneRules() {
  engine::AssetValidator::AddSceneRule(&CheckCrowdLevel);
}

}  // namespace game
