#pragma once

#include <string>
#include <vector>

#include "game/core/BehaviourSingleton.h"
#include "game/levels/LevelRecords.h"

// Maps the ever-growing level number onto the ordered list of level scenes, loads the level to play,
// the next one after a win, reloads the current one, and computes the level-start and level-end
// records. It lives in the start-up scene and survives scene loads.
class SceneCustomManager : public BehaviourSingleton<SceneCustomManager> {
 public:
  static constexpr std::string_view KEY_LevelPlayCount = "LevelPlayCount";
  // Delay of both records after their call.
  static constexpr float RecordDelay = 0.5f;

  std::vector<std::string> sceneNames;
  bool _isInitiatedByLastLevelLoader = false;

  SceneCustomManager() { singletonType = SingletonType::DontDestroyOnLoad; }

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
    f.Field("sceneNames", &SceneCustomManager::sceneNames);
  }

  static bool IsInitiatedByLastLevelLoader();
  static void InitializeByLastLevelLoader();
  static void LoadScene(int levelNumber);
  static void LoadScene(const std::string& sceneName);
  static void LoadNextLevel();
  static void Restart(float waitTime);
  static int GetNumberOfCurrentLevelOnStart();
  static int GetLevelNumberOfLevel(const std::string& name);
  static void SetMetricsStartLevelData(int levelNumber);
  static void SetLevelEndMetrics(const std::string& result, bool restart);

  // The rules of the mapping and of the records, on a given list (N = names.size() ≥ 1).
  static int SceneIndexOf(int levelNumber, int count);
  static std::string LevelNameDigits(const std::string& sceneName);
  static LevelStartRecord MakeStartRecord(const std::vector<std::string>& names, int levelNumber,
                                          int playCount, int lastComplitedLevel);
  static LevelFinishRecord MakeFinishRecord(const std::vector<std::string>& names, const std::string& result,
                                            bool restart, int playCount, int lastComplitedLevel, int progress,
                                            int time);

 private:
  static std::vector<std::string> Names();
};
