/*
 * Does nothing once a level is won; otherwise resets the timer before the start is recorded.
 */
#include "game/monetization/LevelLoadAnalytics.h"

#include "game/core/TempSaveLoad.h"
#include "game/levels/SceneCustomManager.h"

void LevelLoadAnalytics::Start() {
  if (TempSaveLoad::LastComplitedLevel() > 0) return;
  TempSaveLoad::ResetTimer();
  SceneCustomManager::SetMetricsStartLevelData(TempSaveLoad::LastComplitedLevel());
}
