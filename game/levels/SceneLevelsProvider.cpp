/*
 * Swaps one additively loaded level scene for another behind the menu's black screen. LoadLevel
 * and Reload each start a LoadRoutine that first awaits the one before it. Because changes run in
 * turn, they can share currentScene and the single fadeDone_ flag.
 */
#include "game/levels/SceneLevelsProvider.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "game/ui/generic/MenuUI.h"

int SceneLevelsProvider::LevelsCount() const {
  const int rest = GetWorld().Scenes().SceneCountInBuildSettings() - firstLevelBuildIndex;
  // With 10 build scenes and a first index of 1, rest is 9: a levelCount of 20 gives 9 and 4 gives
  // 4.
  return std::max(0, levelCount >= 0 ? std::min(levelCount, rest) : rest);
}

void SceneLevelsProvider::LoadLevel(int number) {
  // a change asked for while another runs waits for it: the scene list never sees two at once
  loading_ = StartRoutine(LoadRoutine(firstLevelBuildIndex + number, loading_));
}

void SceneLevelsProvider::Reload() {
  // -1 keeps currentScene, so the same scene is unloaded and loaded again.
  loading_ = StartRoutine(LoadRoutine(-1, loading_));
}

void SceneLevelsProvider::StartFade(bool in) {
  fadeDone_ = false;
  MenuUI* menu = MenuUI::Instance();
  if (!menu) {
    // With no menu there is no fade to wait for; leaving the flag false would block LoadRoutine
    // for good.
    fadeDone_ = true;
    return;
  }
  // Holds a Ref because the provider may be destroyed before the fade ends.
  auto done = [self = engine::Ref<SceneLevelsProvider>(this)] {
    if (SceneLevelsProvider* p = self.Get()) p->fadeDone_ = true;
  };
  if (in)
    menu->BlackScreenFadeIn(done);
  else
    menu->BlackScreenFadeOut(done);
}

engine::Routine SceneLevelsProvider::LoadRoutine(int buildIndex, engine::RoutineHandle previous) {
  co_await previous;
  StartFade(true);
  engine::WaitUntil opaque{[this] { return fadeDone_; }};
  co_await opaque;
  engine::SceneManager& scenes = GetWorld().Scenes();
  if (currentScene > 0) {
    engine::Scene* old = scenes.GetSceneByBuildIndex(currentScene);
    std::shared_ptr<engine::AsyncOperation> unload = old ? scenes.UnloadSceneAsync(*old) : nullptr;
    co_await unload;
  }
  // Changed only after the old scene's unload, which still needed the previous index.
  if (buildIndex >= 0) currentScene = buildIndex;
  std::shared_ptr<engine::AsyncOperation> load =
      scenes.LoadSceneAsync(currentScene, engine::LoadSceneMode::Additive);
  if (load) {
    co_await load;
    if (activateNewScene && scenes.SceneCount() > 1)
      if (engine::Scene* s = scenes.GetSceneAt(1)) scenes.SetActiveScene(*s);
  } else {
    engine::Log::Error("SceneLevelsProvider: build scene " + std::to_string(currentScene) +
                       " cannot be loaded");
  }
  // Also runs after a failed load, so the screen doesn't stay black.
  StartFade(false);
  engine::WaitUntil clear{[this] { return fadeDone_; }};
  co_await clear;
}
