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
  return std::max(0, levelCount >= 0 ? std::min(levelCount, rest) : rest);
}

void SceneLevelsProvider::LoadLevel(int number) {
  // a change asked for while another runs waits for it: the scene list never sees two at once
  loading_ = StartRoutine(LoadRoutine(firstLevelBuildIndex + number, loading_));
}

void SceneLevelsProvider::Reload() {
  loading_ = StartRoutine(LoadRoutine(-1, loading_));
}

engine::Routine SceneLevelsProvider::LoadRoutine(int buildIndex, engine::RoutineHandle previous) {
  co_await previous;
  auto fade = [](bool in) {
    auto done = std::make_shared<bool>(false);
    if (MenuUI* menu = MenuUI::Instance()) {
      auto cb = [done] { *done = true; };
      if (in)
        menu->BlackScreenFadeIn(cb);
      else
        menu->BlackScreenFadeOut(cb);
    } else {
      *done = true;
    }
    return done;
  };
  const auto opaque = fade(true);
  co_await engine::WaitUntil{[opaque] { return *opaque; }};
  engine::SceneManager& scenes = GetWorld().Scenes();
  if (currentScene > 0) {
    if (engine::Scene* old = scenes.GetSceneByBuildIndex(currentScene))
      if (auto op = scenes.UnloadSceneAsync(*old)) co_await op;
  }
  if (buildIndex >= 0) currentScene = buildIndex;
  if (auto op = scenes.LoadSceneAsync(currentScene, engine::LoadSceneMode::Additive)) {
    co_await op;
    if (activateNewScene && scenes.SceneCount() > 1)
      if (engine::Scene* s = scenes.GetSceneAt(1)) scenes.SetActiveScene(*s);
  } else {
    engine::Log::Error("SceneLevelsProvider: build scene " + std::to_string(currentScene) +
                       " cannot be loaded");
  }
  const auto clear = fade(false);
  co_await engine::WaitUntil{[clear] { return *clear; }};
}
