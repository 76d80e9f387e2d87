/*
 * Keeps a cell's highlight state and its tile material in step, and tells where a unit stands on
 * the cell.
 */
#include "game/grid/GridCell.h"

#include "engine/scene/Transform.h"

void GridCell::SetCurrentGridState(GridState state) {
  // The state is stored before the renderer check, so a cell without a renderer still reports it
  // correctly.
  currentGridState = state;
  if (!meshRenderer) return;
  switch (state) {
    case GridState::Common:
      meshRenderer->SetMaterial(0, materialCommon);
      break;
    case GridState::Recommended:
      meshRenderer->SetMaterial(0, materialRecommended);
      break;
    case GridState::Selected:
      meshRenderer->SetMaterial(0, materialSelected);
      break;
  }
}

engine::Vec3 GridCell::GetPoint() const {
  return pointT ? pointT->Position() : GetTransform().Position();
}

void GridCell::Awake() {
  SetCurrentGridState(currentGridState);
}
