/*
 * Turns pointer input in the grid phase into changes of the merge board. A press over an occupied
 * cell calls Lift, holding calls Drag, and release calls Drop, which carries out what GridRules
 * decides. The carried unit, its source cell and the hovered cell are shared between these steps,
 * and isTranslateNow gates the last two. While a unit is carried it belongs to no cell, so Drop
 * has to give it one or merge it away.
 */
#include "game/grid/GridManager.h"

#include <algorithm>

#include "engine/platform/Haptics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/combat/CharacterManager.h"
#include "game/core/GameHaptics.h"
#include "game/core/LevelEvents.h"
#include "game/core/LevelPhase.h"
#include "game/core/TempSaveLoad.h"
#include "game/grid/GridRules.h"
#include "game/settings/SoundControll.h"
#include "game/world/CameraController.h"
#include "game/world/VFXManager.h"

bool GridManager::UpdateGridUnderMouse() {
  engine::GameObject* obj = CameraController::GetObjectUnderMouse(gridCellLayerMask);
  if (!obj) {
    if (GridCell* buffered = GridUnderMouseBuffer.Get()) {
      // The pointer has left the grid: the last hovered cell gets its resting look back and is
      // forgotten, so a later return to it counts as a new hover.
      Restore(*buffered);
      GridUnderMouseBuffer = nullptr;
    }
    return false;
  }
  GridCell* cell = obj->GetComponent<GridCell>();
  // Staying on the same cell needs no repainting. An object without a GridCell also yields true,
  // with an empty buffer, which is why callers test the buffer as well as the result.
  if (cell == GridUnderMouseBuffer.Get()) return true;
  if (GridCell* buffered = GridUnderMouseBuffer.Get()) Restore(*buffered);
  GridUnderMouseBuffer = cell;
  if (cell && isTranslateNow) cell->SetCurrentGridState(GridState::Selected);
  return true;
}

void GridManager::Restore(GridCell& cell) {
  const CharacterBase* carried = characterTranslate.Get();
  const CharacterBase* standing = cell.CurrentCharacterBase();
  // no top-tier exception here: a top-tier cell crossed with a top-tier unit shows Recommended
  const bool candidate = isTranslateNow && carried && standing && standing->Tier() == carried->Tier();
  cell.SetCurrentGridState(candidate ? GridState::Recommended : GridState::Common);
}

void GridManager::PutAt(CharacterBase& unit, const GridCell& cell, float startY) {
  unit.GetTransform().SetPosition(cell.GetPoint() + engine::Vec3(0.0f, startY, 0.0f));
}

void GridManager::ChangeTiers() {
  if (CharacterManager* roster = CharacterManager::Instance()) roster->OnChangeTiers();
}

void GridManager::Update() {
  if (LevelPhase::Current() != GameState::Grid) return;
  const engine::InputState& input = GetWorld().Input();
  if (input.pointerDown) {
    if (!UpdateGridUnderMouse()) return;
    GridCell* cell = GridUnderMouseBuffer.Get();
    if (cell && cell->CurrentCharacterBase()) Lift(*cell);
  } else if (input.pointerHeld && isTranslateNow) {
    Drag();
  } else if (input.pointerUp && isTranslateNow) {
    Drop();
  }
}

void GridManager::Lift(GridCell& cell) {
  isTranslateNow = true;
  engine::HapticsService::Of(GetWorld()).Selection();
  characterTranslate = cell.CurrentCharacterBase();
  // Emptying the source cell makes it a normal empty target: letting go over it decides Move and
  // puts the unit back. It also keeps the loop below from treating the unit as its own merge
  // partner, so this cell stays Selected.
  cell.SetCurrentCharacterBase(nullptr);
  cell.SetCurrentGridState(GridState::Selected);
  translateFrom = &cell;

  const int tier = characterTranslate->Tier();
  const int maxTier = CharacterManager::MAX_Tier();
  for (const auto& ref : GridCells) {
    GridCell* other = ref.Get();
    const CharacterBase* unit = other ? other->CurrentCharacterBase() : nullptr;
    if (unit && GridRules::CanMerge(tier, unit->Tier(), maxTier))
      other->SetCurrentGridState(GridState::Recommended);
  }
}

void GridManager::Drag() {
  if (CharacterBase* unit = characterTranslate.Get()) {
    const engine::Vec3 p = CameraController::GetCameraPositionOnFloor();
    // Only x and z are limited. A floor x of 2.2 with an offset of 0.5 gives 2.7, which is cut to
    // 2.5.
    unit->GetTransform().SetPosition({std::clamp(p.x + flyOffset.x, kCarryMinX, kCarryMaxX),
                                      p.y + flyOffset.y,
                                      std::clamp(p.z + flyOffset.z, kCarryMinZ, kCarryMaxZ)});
  }
  // The hover follows the pointer's ray, not the limited position of the unit.
  UpdateGridUnderMouse();
}

void GridManager::Drop() {
  CharacterBase* carried = characterTranslate.Get();
  GridCell* from = translateFrom.Get();
  // The hover is refreshed before the target is read, so the drop uses the pointer's position at
  // release.
  const bool overCell = UpdateGridUnderMouse();
  GridCell* target = GridUnderMouseBuffer.Get();
  // If the carried unit no longer exists, only the cleanup at the end runs.
  if (carried) {
    const float startY = carried->StartY();
    CharacterBase* standing = overCell && target ? target->CurrentCharacterBase() : nullptr;
    const int tier = carried->Tier();
    // An empty cell is passed as tier -1, the value GridRules reads as no unit.
    switch (GridRules::DecideDrop(overCell && target, tier, standing ? standing->Tier() : -1,
                                  CharacterManager::MAX_Tier())) {
      case GridRules::DropAction::Merge:
        TempSaveLoad::SetMergeTutorComplited(true);
        // The carried unit disappears and the standing one is promoted in its place: 3 onto 3
        // leaves a single 4 in the target cell. The source cell needs no update, since Lift
        // emptied it.
        GetWorld().Destroy(&carried->GetGameObject());
        standing->SetNewTier(tier + 1, -1);
        VFXManager::OnMerge(standing->GetTransform().Position());
        GameHaptics::Light();
        // GameController listens to this event and shows the tier if it is a new highest one.
        LevelEvents::TierMade.Invoke(tier + 1);
        Pelmora::SoundControll::PlaySound(SOUND_TYPE::MERGE);
        ChangeTiers();
        target->SetCurrentGridState(GridState::Common);
        break;
      case GridRules::DropAction::Swap:
      case GridRules::DropAction::Move:
        // Move and Swap share this code. On a Move nobody is standing here, so the block is
        // skipped and the source cell stays empty.
        if (standing && from) {
          PutAt(*standing, *from, startY);
          from->SetCurrentCharacterBase(standing);
        }
        target->SetCurrentCharacterBase(carried);
        PutAt(*carried, *target, startY);
        ChangeTiers();
        target->SetCurrentGridState(GridState::Common);
        break;
      case GridRules::DropAction::Return:
        // The board is back as it was before the lift, so the roster isn't updated.
        if (from) {
          PutAt(*carried, *from, startY);
          from->SetCurrentCharacterBase(carried);
        }
        break;
    }
  }
  // The carry state is cleared after every outcome, and all cells lose their tint, including merge
  // candidates the pointer never crossed.
  characterTranslate = nullptr;
  translateFrom = nullptr;
  isTranslateNow = false;
  for (const auto& ref : GridCells)
    if (GridCell* cell = ref.Get()) cell->SetCurrentGridState(GridState::Common);
}
