/*
 * Restarts the timer and requests the start record, with the saved completed level as its 0-based
 * number.
 */
#include "game/levels/SlingLevelStart.h"

#include "game/core/TempSaveLoad.h"
#include "game/levels/SceneCustomManager.h"

namespace Pelmora::Slingshot {

void SlingLevelStart::Start() {
  TempSaveLoad::ResetTimer();
  SceneCustomManager::SetMetricsStartLevelData(TempSaveLoad::LastComplitedLevel());
}

}  // namespace Pelmora::Slingshot
