#pragma once

#include "engine/scene/Behaviour.h"
#include "game/levels/ILevelProvider.h"

// For a game that loads its levels itself: no levels, loads nothing.
class CustomLevelsProvider : public engine::Behaviour, public ILevelProvider {
 public:
  template <class F>
  static void Describe(F&) {}
  void LoadLevel(int) override {}
  void Reload() override {}
  int LevelsCount() const override { return 0; }
};
