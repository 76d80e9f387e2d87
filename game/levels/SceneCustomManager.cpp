/*
 * Maps level numbers onto a repeating scene list, loads scenes and builds the analytics records
 * for level start and end. The current number comes from saved progress when
 * _isInitiatedByLastLevelLoader is set, otherwise from the active scene's place in the list. The
 * Make functions work only on their arguments, while the two metrics functions gather those
 * arguments, partly at the call and partly after RecordDelay.
 */
#include "game/levels/SceneCustomManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/scene/SceneManager.h"
#include "engine/tween/TweenManager.h"
#include "game/core/SaturatingInt.h"
#include "game/core/TempSaveLoad.h"
#include "game/levels/LevelProgressData.h"
#include "game/monetization/AnalyticsHelper.h"

namespace {
// Gives the loop a 1-based level number falls in: with 3 scenes, level 6 is in loop 2 and level 7
// in loop 3.
int CeilDiv(int a, int n) {
  return static_cast<int>(std::ceil(static_cast<double>(a) / static_cast<double>(n)));
}
// C++ remainders take the sign of a, so a negative one is moved up into 0..n-1: -1 with n = 5
// gives 4.
int Mod(int a, int n) {
  const int m = a % n;
  return m < 0 ? m + n : m;
}
engine::World* CurrentWorld() {
  return engine::World::Current();
}
}  // namespace

// Returns a copy, which the delayed records capture, so they don't depend on the instance still
// being there. Without an instance the list is empty.
std::vector<std::string> SceneCustomManager::Names() {
  SceneCustomManager* self = IsInitiated() ? Instance() : nullptr;
  return self ? self->sceneNames : std::vector<std::string>{};
}

bool SceneCustomManager::IsInitiatedByLastLevelLoader() {
  SceneCustomManager* self = IsInitiated() ? Instance() : nullptr;
  return self && self->_isInitiatedByLastLevelLoader;
}

void SceneCustomManager::InitializeByLastLevelLoader() {
  if (SceneCustomManager* self = Instance()) self->_isInitiatedByLastLevelLoader = true;
}

// Level numbers count from 1, and lower ones are treated as 1: with 5 scenes, 5 gives index 4, 6
// gives 0 and 12 gives 1. The -1 for an empty list must not be used as an index.
int SceneCustomManager::SceneIndexOf(int levelNumber, int count) {
  if (count <= 0) return -1;
  int n = std::max(levelNumber, 1);
  n = (n - 1) % count + 1;  // the same as subtracting N while n > N
  return (n - 1) % count;
}

void SceneCustomManager::LoadScene(int levelNumber) {
  const std::vector<std::string> names = Names();
  if (names.empty()) {
    engine::Log::Error("SceneCustomManager: the list of level scenes (sceneNames) is empty");
    return;
  }
  LoadScene(names[static_cast<size_t>(SceneIndexOf(levelNumber, static_cast<int>(names.size())))]);
}

void SceneCustomManager::LoadScene(const std::string& sceneName) {
  if (engine::World* world = CurrentWorld()) world->Scenes().LoadSceneAsync(sceneName);
}

// With the loader flag set, the saved number must already include the level just won; otherwise
// the same level loads again.
void SceneCustomManager::LoadNextLevel() {
  if (IsInitiatedByLastLevelLoader())
    LoadScene(saturating::Add(TempSaveLoad::LastComplitedLevel(), 1));
  else
    LoadScene(saturating::Add(GetNumberOfCurrentLevelOnStart(), 1));
}

void SceneCustomManager::Restart(float waitTime) {
  engine::World* world = CurrentWorld();
  if (!world) return;
  // The active scene is looked up when the reload runs, so a scene change during the wait changes
  // what is reloaded.
  auto reload = [world] { world->Scenes().LoadSceneAsync(world->Scenes().ActiveScene().Name()); };
  SceneCustomManager* self = IsInitiated() ? Instance() : nullptr;
  // The wait runs on the instance; without one the reload happens at once, whatever waitTime is.
  if (self && waitTime > 0)
    self->Invoke(reload, waitTime);
  else
    reload();
}

int SceneCustomManager::GetNumberOfCurrentLevelOnStart() {
  if (IsInitiatedByLastLevelLoader()) return saturating::Add(TempSaveLoad::LastComplitedLevel(), 1);
  engine::World* world = CurrentWorld();
  return world ? GetLevelNumberOfLevel(world->Scenes().ActiveScene().Name()) : 1;
}

// Returns a 1-based number, so the third name gives 3. An unknown name or a missing instance gives
// 1, and a name listed twice gives its first place.
int SceneCustomManager::GetLevelNumberOfLevel(const std::string& name) {
  SceneCustomManager* self = IsInitiated() ? Instance() : nullptr;
  if (!self) return 1;
  const auto it = std::find(self->sceneNames.begin(), self->sceneNames.end(), name);
  return it == self->sceneNames.end() ? 1 : static_cast<int>(it - self->sceneNames.begin()) + 1;
}

// Joins all digits in order: "Level_12b3" gives "123". A name without digits gives an empty text,
// which leaves just "level_" in the records.
std::string SceneCustomManager::LevelNameDigits(const std::string& sceneName) {
  std::string digits;
  for (char c : sceneName) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= '0' && lower <= '9') digits += lower;
  }
  return digits;
}

// Needs a non-empty list, since n is a divisor. levelNumber counts from 0 here: with 5 scenes, 7
// gives index 2 and level_number 3, and a lastComplitedLevel of 7 gives loop 2.
LevelStartRecord SceneCustomManager::MakeStartRecord(const std::vector<std::string>& names, int levelNumber,
                                                     int playCount, int lastComplitedLevel) {
  const int n = static_cast<int>(names.size());
  const int index = Mod(levelNumber, n);
  LevelStartRecord r;
  r.level_number = index + 1;
  r.level_name = "level_" + LevelNameDigits(names[static_cast<size_t>(index)]);
  r.level_count = playCount;
  r.level_loop = CeilDiv(saturating::Add(lastComplitedLevel, 1), n);
  r.level_random = false;
  r.level_type = r.level_number % 3 == 0 ? "boss" : "normal";
  r.game_mode = "default";
  r.level_diff = "normal";
  return r;
}

LevelFinishRecord SceneCustomManager::MakeFinishRecord(const std::vector<std::string>& names,
                                                       const std::string& result, bool restart, int playCount,
                                                       int lastComplitedLevel, int progress, int time) {
  const int n = static_cast<int>(names.size());
  // Without restart, lastComplitedLevel is taken to include the level that ended, so one is
  // subtracted. With 5 scenes and a value of 7, the index is 1, or 2 for a restart.
  const int played = restart ? lastComplitedLevel : saturating::Add(lastComplitedLevel, -1);
  const int index = Mod(played, n);
  LevelFinishRecord r;
  r.level_number = index + 1;
  r.level_name = "level_" + LevelNameDigits(names[static_cast<size_t>(index)]);
  r.level_count = playCount;
  r.level_diff = "normal";
  // Follows the same split: with 5 scenes and 5 levels completed, the ended level closes loop 1,
  // while a restarted one opens loop 2.
  r.level_loop =
      restart ? CeilDiv(saturating::Add(lastComplitedLevel, 1), n) : CeilDiv(lastComplitedLevel, n);
  r.result = result;
  r.progress = result == "win" ? 100 : progress;
  r.level_random = false;
  r.level_type = r.level_number % 5 == 0 ? "boss" : "normal";
  r.game_mode = "default";
  r.continue_ = 0;
  r.time = time;
  return r;
}

void SceneCustomManager::SetMetricsStartLevelData(int levelNumber) {
  // Counted and stored before the early return, so a start counts even when no record can be made.
  const int count = saturating::Add(TempSaveLoad::GetInt(KEY_LevelPlayCount, 0), 1);
  TempSaveLoad::SetInt(KEY_LevelPlayCount, count);
  engine::World* world = CurrentWorld();
  const std::vector<std::string> names = Names();
  if (!world || names.empty()) return;
  world->Tweens().DelayedCall(RecordDelay, [names, levelNumber, count] {
    AnalyticsHelper::MetricsLevelStartEvent(
        MakeStartRecord(names, levelNumber, count, TempSaveLoad::LastComplitedLevel()));
  });
}

void SceneCustomManager::SetLevelEndMetrics(const std::string& result, bool restart) {
  const int count = TempSaveLoad::GetInt(KEY_LevelPlayCount, 0);
  engine::World* world = CurrentWorld();
  const std::vector<std::string> names = Names();
  if (!world || names.empty()) return;
  // The play count is fixed at the call, so a new start within the delay can't change it.
  // Progress, the saved level and the timer are read when the delay ends.
  world->Tweens().DelayedCall(RecordDelay, [names, result, restart, count] {
    const int progress = result == "win" ? 100 : LevelProgressData::CalculateCurrentPosition();
    AnalyticsHelper::MetricsLevelFinishEvent(MakeFinishRecord(
        names, result, restart, count, TempSaveLoad::LastComplitedLevel(), progress, TempSaveLoad::Timer()));
  });
}
