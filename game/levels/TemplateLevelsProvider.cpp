/*
 * Both public calls end in Load, which checks the index before it destroys the old copy, so a bad
 * number leaves the current level in place.
 */
#include "game/levels/TemplateLevelsProvider.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

void TemplateLevelsProvider::LoadLevel(int number) {
  currentLevelIndex = number;
  Load(number);
}

void TemplateLevelsProvider::Reload() {
  Load(currentLevelIndex);
}

void TemplateLevelsProvider::Load(int index) {
  if (index < 0 || index >= LevelsCount() || !levels[static_cast<size_t>(index)]) {
    engine::Log::Error("TemplateLevelsProvider: no level template " + std::to_string(index) + " (there are " +
                       std::to_string(LevelsCount()) + ")");
    return;
  }
  // currentLevel is empty before the first load, when there is nothing to destroy.
  if (engine::GameObject* old = currentLevel.Get()) GetWorld().Destroy(*old);
  currentLevel = GetWorld().Instantiate(*levels[static_cast<size_t>(index)].Get());
}
