#include "game/levels/LastLevelLoader.h"

#include "game/core/TempSaveLoad.h"
#include "game/levels/SceneCustomManager.h"

void LastLevelLoader::Start() {
  SceneCustomManager::InitializeByLastLevelLoader();
  SceneCustomManager::LoadScene(TempSaveLoad::LastComplitedLevel() + 1);
}
