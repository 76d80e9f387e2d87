/*
 * Compares the completed-level count with the threshold on Awake: 29 changes nothing, 30 activates
 * the cells.
 */
#include "game/grid/ActivateBonusGrid.h"

#include "game/core/TempSaveLoad.h"

void ActivateBonusGrid::ActivateGrid() {
  if (TempSaveLoad::LastComplitedLevel() < kLevelsForBonusGrid) return;
  for (auto& go : _bonusGrids)
    if (go) go->SetActive(true);
}
