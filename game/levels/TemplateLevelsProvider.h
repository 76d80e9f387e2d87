#pragma once

#include <vector>

#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "game/levels/ILevelProvider.h"

// Levels as templates copied into the scene; a new level replaces the copy of the previous one.
class TemplateLevelsProvider : public engine::Behaviour, public ILevelProvider {
 public:
  std::vector<engine::AssetRef<engine::Template>> levels;
  engine::Ref<engine::GameObject> currentLevel;
  int currentLevelIndex = 0;

  template <class F>
  static void Describe(F& f) {
    f.Field("levels", &TemplateLevelsProvider::levels);
  }

  void LoadLevel(int number) override;
  void Reload() override;
  int LevelsCount() const override { return static_cast<int>(levels.size()); }

 private:
  void Load(int index);
};
