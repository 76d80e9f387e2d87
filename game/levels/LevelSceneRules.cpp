#include "game/levels/LevelSceneRules.h"

#include <string>
#include <vector>

#include "engine/scene/AssetValidator.h"
#include "engine/scene/GameObject.h"
#include "game/combat/CharacterManager.h"
#include "game/flow/GameController.h"
#include "game/world/Castle.h"

namespace game {

namespace {

template <class T>
size_t Count(const std::vector<engine::GameObject*>& roots) {
  size_t n = 0;
  for (engine::GameObject* root : roots) n += root->GetComponentsInChildren<T>(true).size();
  return n;
}

// A crowd level: the game controller starts it, the crowd manager runs and fights, and only breaking
// the castle's door wins it. Without either of the last two every run ends in a time-out.
void CheckCrowdLevel(const std::vector<engine::GameObject*>& roots, const std::string& file,
                     std::vector<engine::DataError>& errors) {
  if (Count<GameController>(roots) == 0) return;
  if (Count<Castle>(roots) == 0)
    errors.push_back(
        {file, "$", "a level with a GameController needs a Castle: the crowd could never win it"});
  if (Count<CharacterManager>(roots) == 0)
    errors.push_back(
        {file, "$", "a level with a GameController needs a CharacterManager: no crowd would ever run"});
}

}  // namespace

void RegisterLevelSceneRules() {
  engine::AssetValidator::AddSceneRule(&CheckCrowdLevel);
}

}  // namespace game
