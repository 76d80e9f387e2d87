#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

// Switches the grid's bonus cells on once 30 levels have been won; below that they stay as the scene
// has them (inactive).
class ActivateBonusGrid : public engine::Behaviour {
 public:
  static constexpr int kLevelsForBonusGrid = 30;

  // The bonus cells (or their parents).
  std::vector<engine::Ref<engine::GameObject>> _bonusGrids;

  template <class F>
  static void Describe(F& f) {
    f.Field("_bonusGrids", &ActivateBonusGrid::_bonusGrids);
  }

  void ActivateGrid();

  void Awake() override { ActivateGrid(); }
};
