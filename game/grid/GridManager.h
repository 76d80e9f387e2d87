#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "game/combat/CharacterBase.h"
#include "game/core/BehaviourSingleton.h"
#include "game/grid/GridCell.h"

// The merge grid of the grid phase: the player presses on a unit, carries it over the grid and lets go.
// Over a unit of the same tier the two merge into one of the next tier, over another unit they swap
// cells, over an empty cell the unit moves there, off the grid it goes back. While a unit is carried
// the cells are tinted. Every change of the board is handed to the crowd manager's roster.
class GridManager : public BehaviourSingleton<GridManager> {
 public:
  // Cells in use: 9 until 30 levels are won, 12 from then on (the crowd manager sets it).
  static inline int COUNT = 9;
  static void ResetClassState() { COUNT = 9; }
  ENGINE_CLASS_STATE(GridManager, &GridManager::ResetClassState, nullptr);

  // Where a carried unit may go, in world units.
  static constexpr float kCarryMinX = -2.5f;
  static constexpr float kCarryMaxX = 2.5f;
  static constexpr float kCarryMinZ = -3.0f;
  static constexpr float kCarryMaxZ = 3.75f;

  // Layers on which the pointer ray looks for cells (bit n = layer n).
  int gridCellLayerMask = 0;
  // Offset of a carried unit from the pointer's point on the floor.
  engine::Vec3 flyOffset{0.0f};
  // Every cell, in slot order (index i = roster slot i), the bonus cells included.
  std::vector<engine::Ref<GridCell>> GridCells;

  bool isTranslateNow = false;
  engine::Ref<CharacterBase> characterTranslate;
  engine::Ref<GridCell> translateFrom;
  engine::Ref<GridCell> GridUnderMouseBuffer;

  GridManager() { GridCells.reserve(static_cast<size_t>(COUNT)); }

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
    f.Field("gridCellLayerMask", &GridManager::gridCellLayerMask);
    f.Field("flyOffset", &GridManager::flyOffset);
    f.Field("GridCells", &GridManager::GridCells);
  }

  // Finds the cell under the pointer and keeps the hover highlight up to date; true over a cell.
  bool UpdateGridUnderMouse();

  // The drag, drop and merge step (only in the grid phase).
  void Update() override;

 private:
  void Lift(GridCell& cell);
  void Drag();
  void Drop();
  // A cell the pointer has left: Recommended when it holds a unit the carried one could merge with.
  void Restore(GridCell& cell);
  // The unit at the cell's anchor point, raised by startY so that its feet touch the cell.
  static void PutAt(CharacterBase& unit, const GridCell& cell, float startY);
  // Copies the board into the crowd manager's roster, which saves it.
  static void ChangeTiers();
};
