/*
 * Sets the loader flag before loading, so that later level numbers come from saved progress, not
 * the scene's name.
 */
#include "game/levels/LastLevelLoader.h"

#include "game/core/SaturatingInt.h"
#include "game/core/TempSaveLoad.h"
#include "game/levels/SceneCustomManager.h"

void LastLevelLoader::Start() {
  SceneCustomManager::InitializeByLastLevelLoader();
  SceneCustomManager::LoadScene(saturating::Add(TempSaveLoad::LastComplitedLevel(), 1));
}
