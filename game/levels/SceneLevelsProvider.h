#pragma once

#include "engine/routines/Routine.h"
#include "engine/scene/Behaviour.h"
#include "game/levels/ILevelProvider.h"

// Levels as scenes loaded beside the main scene, behind the menu's black fade. Level n is the build
// scene firstLevelBuildIndex + n; by default the main scene is build scene 0 and every later scene
// of the build list is a level.
class SceneLevelsProvider : public engine::Behaviour, public ILevelProvider {
 public:
  bool activateNewScene = false;
  int currentScene = -1;
  // Build index of level 0.
  int firstLevelBuildIndex = 1;
  // Number of level scenes; -1: every build scene from firstLevelBuildIndex on.
  int levelCount = -1;

  template <class F>
  static void Describe(F& f) {
    f.Field("activateNewScene", &SceneLevelsProvider::activateNewScene);
    f.Field("firstLevelBuildIndex", &SceneLevelsProvider::firstLevelBuildIndex);
    f.Field("levelCount", &SceneLevelsProvider::levelCount);
  }

  void LoadLevel(int number) override;
  void Reload() override;
  int LevelsCount() const override;
  // True while a level change runs (from the fade in to the end of the fade out).
  bool IsLoading() const { return loading_.IsRunning(); }

 private:
  engine::Routine LoadRoutine(int buildIndex, engine::RoutineHandle previous);
  void StartFade(bool in);
  engine::RoutineHandle loading_;
  bool fadeDone_ = false;
};
