#pragma once

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "game/combat/CharacterBase.h"
#include "game/grid/GridState.h"

// One cell of the merge grid: its tile with the three highlight looks, the anchor point a unit stands
// on, and the unit standing there (if any). The cell's object carries the collider the pointer ray
// looks for.
class GridCell : public engine::Behaviour {
 public:
  engine::Ref<engine::MeshRenderer> meshRenderer;
  engine::AssetRef<engine::Material> materialCommon;
  engine::AssetRef<engine::Material> materialRecommended;
  engine::AssetRef<engine::Material> materialSelected;
  // Where a unit stands (a child of the cell).
  engine::Ref<engine::Transform> pointT;
  GridState currentGridState = GridState::Common;

  template <class F>
  static void Describe(F& f) {
    f.Field("meshRenderer", &GridCell::meshRenderer);
    f.Field("materialCommon", &GridCell::materialCommon);
    f.Field("materialRecommended", &GridCell::materialRecommended);
    f.Field("materialSelected", &GridCell::materialSelected);
    f.Field("pointT", &GridCell::pointT);
    f.Field("currentGridState", &GridCell::currentGridState);
  }

  GridState CurrentGridState() const { return currentGridState; }
  // Stores the state and gives the tile the matching material.
  void SetCurrentGridState(GridState state);

  CharacterBase* CurrentCharacterBase() const { return _currentCharacterBase.Get(); }
  void SetCurrentCharacterBase(CharacterBase* unit) { _currentCharacterBase = unit; }

  // The anchor point in world space (the cell's own position without an anchor).
  engine::Vec3 GetPoint() const;

  // The tile starts with the look of the state the cell was loaded with.
  void Awake() override;

 private:
  engine::Ref<CharacterBase> _currentCharacterBase;
};
