/*
 * Plays the merge grid through its pointer input on a real level and checks the outcome in the
 * cells, the units and the stored tiers. Load fills the store, builds the scene and keeps the
 * grid; the pointer helpers then turn a slot into a screen position, set the pointer and run one
 * frame, so a drag is a press, a hover and a release in that order. Tests read the result back
 * through UnitOn, States and StoredTier, which should agree after a drop. Helpers that touch cells
 * need a completed Load, because it is what sets the grid pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/platform/Haptics.h"
#include "engine/platform/StoredSettings.h"
#include "engine/testing/TestWorld.h"
#include "game/combat/CharacterBase.h"
#include "game/combat/CharacterManager.h"
#include "game/core/TempSaveLoad.h"
#include "game/flow/GameController.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/world/CameraController.h"
#include "support/TestPaths.h"

using engine::Json;
using engine::Vec2;
using engine::Vec3;

namespace {

// The smallest grid level on the game's own assets: progress store, game controller in the grid
// phase, a crowd manager with every tier look, the camera rig in its grid view and the merge grid.
class GridTest : public testing::Test {
 protected:
  GridTest() : tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1}) {}

  // Loads (or reloads) the level on a fresh store: the stored tier of every cell (-1 or missing: empty)
  // and the levels won. The crowd manager builds the grid's units from them on the first frame.
  void Load(const std::vector<int>& cellTiers, int levelsWon = 1) {
    // The store is emptied first so that a test can call Load in a loop without keys from the
    // previous round, and it is filled before the scene loads because the units are built from it.
    engine::StoredSettings& store = tw->Settings();
    store.DeleteAll();
    store.SetInt("FirstLevelComplited", 1);
    store.SetInt("PreMergeTutorComplited", 1);
    store.SetInt("LastComplitedLevel", levelsWon);
    // All twelve slots are written, and a short list is padded with -1: {-1, 0} puts a tier 0 unit
    // on slot 1 and leaves the other eleven empty.
    for (size_t i = 0; i < 12; ++i)
      store.SetInt(StoreKey(static_cast<int>(i)), i < cellTiers.size() ? cellTiers[i] : -1);
    std::string tiers;
    // Thirteen names, for tiers 0 to 12, which makes 12 the top tier that the drop cases rely on.
    for (int i = 0; i <= 12; ++i)
      tiers += (i ? ", " : "") + std::string("\"CharacterVisual ") + std::to_string(i) + "\"";
    ASSERT_NE(tw.LoadSceneJson(Json::parse(R"({"objects": [
        {"name": "save", "components": [{"type": "TempSaveLoad"}]},
        {"name": "game", "components": [{"type": "GameController"}]},
        {"name": "crowd", "components": [{"type": "CharacterManager", "unitTemplate": "Unit",
           "TierTemplates": [)" + tiers + R"(]}]},
        {"template": "CameraRig"},
        {"template": "MergeGrid"}]})")),
              nullptr);
    tw.Frames(1);
    ASSERT_EQ(GameController::GameState(), GameState::Grid);
    grid = GridManager::Instance();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GridCells.size(), 12u);
  }

  static std::string StoreKey(int slot) { return "Tier " + std::to_string(slot); }
  // The default of -99 tells a key that was never written from a stored -1, which means an empty
  // cell.
  int StoredTier(int slot) { return tw->Settings().GetInt(StoreKey(slot), -99); }
  GridCell& Cell(int slot) { return *grid->GridCells[static_cast<size_t>(slot)]; }
  CharacterBase* UnitOn(int slot) { return Cell(slot).CurrentCharacterBase(); }

  // The pointer for the next frame, aimed at a world point; then the frame runs.
  Vec2 Screen(const Vec3& world) {
    const Vec3 s = CameraController::MainCamera()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  void Pointer(const Vec2& screen, bool held) {
    tw->Input().SetPointer(screen, held);
    tw.Frames(1);
  }
  // Press and Hover send the same held pointer. It counts as a press only when the pointer was up
  // on the frame before, so a test that needs a second press must release first.
  void Press(int slot) { Pointer(Screen(Cell(slot).GetPoint()), true); }
  void Hover(int slot) { Pointer(Screen(Cell(slot).GetPoint()), true); }
  void Release(int slot) { Pointer(Screen(Cell(slot).GetPoint()), false); }
  void Drag(int from, int to) {
    Press(from);
    Hover(to);
    Release(to);
  }

  // One letter per cell in slot order, picked by the state's number: C is Common, R is Recommended
  // and S is Selected. "RSCC" means slot 0 recommended, slot 1 selected and the next two common.
  std::string States() {
    std::string s;
    for (const auto& c : grid->GridCells) s += "CRS"[static_cast<int>(c->CurrentGridState())];
    return s;
  }
  static std::string TileMaterial(GridCell& cell) {
    const engine::Material* m = cell.meshRenderer->GetMaterial(0);
    return m ? m->name : "";
  }
  engine::HapticsService& Haptics() { return engine::HapticsService::Of(tw.world()); }

  engine::TestWorld tw;
  GridManager* grid = nullptr;
};

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(GridTest, LiftingTakesTheUnitOffItsCellAndRecommendsEqualTiers) {
  // Lifting the tier 2 unit from slot 1 should mark slots 0 and 4, which hold tier 2 as well,
  // while slot 5 with tier 3 stays common.
  Load({2, 2, -1, -1, 2, 3});
  CharacterBase& unit = *UnitOn(1);
  // Clears the record so that only the pulse from the lift is counted.
  Haptics().ClearRecord();
  Press(1);
  EXPECT_TRUE(grid->isTranslateNow);
  EXPECT_EQ(grid->characterTranslate.Get(), &unit);
  EXPECT_EQ(grid->translateFrom.Get(), &Cell(1));
  EXPECT_EQ(UnitOn(1), nullptr) << "no cell references the carried unit";
  EXPECT_EQ(States(), "RSCCRCCCCCCC");
  EXPECT_EQ(TileMaterial(Cell(0)), "GridTileRecommended");
  EXPECT_EQ(TileMaterial(Cell(1)), "GridTileSelected");
  EXPECT_EQ(TileMaterial(Cell(5)), "GridTileCommon");
  ASSERT_EQ(Haptics().Pulses().size(), 1u);
  EXPECT_EQ(Haptics().Pulses().back(), engine::HapticKind::Selection);
}

TEST_F(GridTest, APressOffTheGridOrOnAnEmptyCellLiftsNothing) {
  Load({-1, 0});
  // The first point is an empty cell and the second is a floor point outside the cells. Each round
  // ends with the pointer up, so the next one starts with a fresh press.
  for (const Vec2& at : {Screen(Cell(4).GetPoint()), Screen({0, 0, 6})}) {
    Pointer(at, true);
    EXPECT_FALSE(grid->isTranslateNow);
    EXPECT_EQ(States(), "CCCCCCCCCCCC");
    Pointer(at, false);
  }
  EXPECT_NE(UnitOn(1), nullptr);
}

TEST_F(GridTest, TheCarriedUnitFollowsTheFloorPointWithinItsBox) {
  Load({-1, 0});
  CharacterBase& unit = *UnitOn(1);
  Press(1);
  Pointer(Screen({0.5f, 0, 1.2f}), true);
  // The looser tolerance leaves room for the trip from world to screen and back to the floor.
  ExpectNear(unit.GetTransform().Position(), Vec3(0.5f, 0, 1.2f) + grid->flyOffset, 0.01f);
  bool clamped = false;
  // The range checks alone would also pass for a unit that never reached an edge, so at least one
  // corner must leave it exactly on a limit.
  for (const Vec2& corner : {Vec2(0, 0), Vec2(720, 0), Vec2(0, 1280), Vec2(720, 1280)}) {
    Pointer(corner, true);
    const Vec3 p = unit.GetTransform().Position();
    EXPECT_GE(p.x, -2.5f);
    EXPECT_LE(p.x, 2.5f);
    EXPECT_GE(p.z, -3.0f);
    EXPECT_LE(p.z, 3.75f);
    clamped = clamped || std::abs(p.x) == 2.5f || p.z == 3.75f || p.z == -3.0f;
  }
  EXPECT_TRUE(clamped) << "the corners lie outside the box";
}

TEST_F(GridTest, HoverHighlightsTheCellUnderTheUnitAndRestoresTheCellsItLeaves) {
  Load({-1, 0, -1, -1, 0, 1});
  // The carried unit has tier 0, so slot 4 is its only partner and slot 5, with tier 1, is not.
  // Each hover below selects one cell and must put the previous one back to the state its own unit
  // calls for.
  Press(1);
  Hover(5);
  EXPECT_EQ(States(), "CCCCRSCCCCCC") << "the empty source cell is left: Common";
  Hover(4);
  EXPECT_EQ(States(), "CCCCSCCCCCCC") << "cell 5 holds another tier: back to Common";
  Hover(1);
  EXPECT_EQ(States(), "CSCCRCCCCCCC") << "cell 4 holds the carried tier: back to Recommended";
  Pointer(Screen({0, 0, 6}), true);
  EXPECT_EQ(States(), "CCCCRCCCCCCC");
  // The material has to follow the state on every cell, not only on those the pointer crossed.
  for (auto& c : grid->GridCells)
    EXPECT_EQ(TileMaterial(*c),
              std::string("GridTile") +
                  (c->CurrentGridState() == GridState::Recommended ? "Recommended" : "Common"));
}

TEST_F(GridTest, DroppingMovesSwapsOrMerges) {
  struct Case {
    const char* what;
    int carriedTier, targetTier;  // -1: the target cell is empty
    int target;                   // slot the unit is dropped on
    int tierOnTarget, tierOnSource;
    bool merged;
  } cases[] = {
      {"empty cell: moves", 3, -1, 4, 3, -1, false},
      {"back onto its own cell", 3, -1, 1, 3, -1, false},
      {"another tier: swaps", 3, 5, 4, 3, 5, false},
      {"equal tier: merges into the next", 3, 3, 4, 4, -1, true},
      {"two top tiers: swap", 12, 12, 4, 12, 12, false},
  };
  // Each case reloads the level with the carried unit on slot 1, so no case sees the board left by
  // the one before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> tiers(12, -1);
    tiers[1] = c.carriedTier;
    if (c.targetTier >= 0) tiers[static_cast<size_t>(c.target)] = c.targetTier;
    Load(tiers);
    CharacterBase& carried = *UnitOn(1);
    // These references are taken before the drop. After a merge the carried unit no longer exists,
    // and the reference can report that where a plain pointer could not.
    engine::Ref<CharacterBase> carriedRef(&carried);
    engine::Ref<CharacterBase> standing(UnitOn(c.target));
    // On its own cell the unit found there is the carried one, so there is no standing partner to
    // compare later.
    if (c.target == 1) standing = nullptr;
    tw->Settings().SetInt(StoreKey(8), 7);  // off the board: gone once the roster saves the board
    Press(1);
    Hover(c.target);
    // The lift has its own pulse, so the record is cleared after it and the count below belongs to
    // the drop.
    Haptics().ClearRecord();
    Release(c.target);

    EXPECT_FALSE(grid->isTranslateNow);
    EXPECT_EQ(grid->characterTranslate.Get(), nullptr);
    EXPECT_EQ(grid->translateFrom.Get(), nullptr);
    EXPECT_EQ(States(), "CCCCCCCCCCCC");
    ASSERT_NE(UnitOn(c.target), nullptr);
    EXPECT_EQ(UnitOn(c.target)->Tier(), c.tierOnTarget);
    EXPECT_EQ(StoredTier(c.target), c.tierOnTarget);
    // When the unit returns to its own cell, source and target are the same slot, so the
    // expectation of an empty source does not apply.
    if (c.target != 1) {
      EXPECT_EQ(UnitOn(1) ? UnitOn(1)->Tier() : -1, c.tierOnSource);
      EXPECT_EQ(StoredTier(1), c.tierOnSource);
    }
    EXPECT_EQ(StoredTier(8), -1) << "the roster saved the board";
    // A settled unit rests on its cell's point raised by its own StartY, whether it was moved,
    // swapped or merged.
    for (int slot : {1, c.target})
      if (CharacterBase* u = UnitOn(slot))
        ExpectNear(u->GetTransform().Position(), Cell(slot).GetPoint() + Vec3(0, u->StartY(), 0));
    EXPECT_EQ(TempSaveLoad::MergeTutorComplited(), c.merged);
    EXPECT_EQ(TempSaveLoad::LastTier(), c.merged ? c.carriedTier + 1 : 0) << "the new-tier check";
    EXPECT_EQ(Haptics().PulseCount(), c.merged ? 1 : 0);
    if (c.merged) {
      EXPECT_EQ(UnitOn(c.target), standing.Get()) << "the standing unit takes the new tier";
      EXPECT_FALSE(carriedRef) << "the carried unit is gone";
    } else {
      EXPECT_EQ(UnitOn(c.target), &carried);
      if (standing) {
        EXPECT_EQ(UnitOn(1), standing.Get());
      }
    }
  }
}

TEST_F(GridTest, ReleaseOffTheGridReturnsTheUnit) {
  Load({-1, 0, 2});
  CharacterBase& unit = *UnitOn(1);
  tw->Settings().SetInt(StoreKey(8), 7);  // off the board: gone if the roster saved the board
  Press(1);
  // The pointer is held off the grid for a frame before it is released there, so the unit has
  // already left its cell when the drop is decided.
  Pointer(Screen({0, 0, 6}), true);
  Pointer(Screen({0, 0, 6}), false);
  EXPECT_FALSE(grid->isTranslateNow);
  EXPECT_EQ(UnitOn(1), &unit);
  ExpectNear(unit.GetTransform().Position(), Cell(1).GetPoint() + Vec3(0, unit.StartY(), 0));
  EXPECT_EQ(States(), "CCCCCCCCCCCC");
  EXPECT_EQ(StoredTier(1), 0);
  EXPECT_EQ(StoredTier(2), 2);
  EXPECT_EQ(StoredTier(8), 7) << "the roster is not called";
}

TEST_F(GridTest, NothingHappensOutsideTheGridPhase) {
  Load({-1, 0});
  GameController::SetGameState(GameState::Run);
  Press(1);
  EXPECT_FALSE(grid->isTranslateNow);
  EXPECT_NE(UnitOn(1), nullptr);
  // a unit carried when the phase ends stays where it was
  GameController::SetGameState(GameState::Grid);
  // The pointer is still held from the press made during the run. Without this release the next
  // Press would not start a new touch and nothing would be lifted.
  Release(1);
  Press(1);
  GameController::SetGameState(GameState::Run);
  CharacterBase* carried = grid->characterTranslate.Get();
  const Vec3 before = carried->GetTransform().Position();
  Pointer(Screen({1, 0, 1}), true);
  Pointer(Screen({1, 0, 1}), false);
  EXPECT_TRUE(grid->isTranslateNow);
  ExpectNear(carried->GetTransform().Position(), before);
}

TEST_F(GridTest, BonusCellsOnlyAfterThirtyWonLevels) {
  // 29 and 30 lie on either side of the threshold; slots 9 to 11 are the bonus cells and the first
  // nine are active in both rounds.
  for (int levelsWon : {29, 30}) {
    SCOPED_TRACE(levelsWon);
    Load({-1, 0}, levelsWon);
    const bool open = levelsWon >= 30;
    for (int slot = 0; slot < 12; ++slot)
      EXPECT_EQ(Cell(slot).GetGameObject().ActiveInHierarchy(), slot < 9 || open) << slot;
    CharacterBase& unit = *UnitOn(1);
    // Slot 10 is a bonus cell. With 30 wins the unit moves there and its tier 0 is stored; with 29
    // the drop counts as off the grid, so the unit stays on slot 1 and slot 10 keeps its -1.
    Drag(1, 10);
    EXPECT_EQ(UnitOn(10), open ? &unit : nullptr);
    EXPECT_EQ(UnitOn(1), open ? nullptr : &unit);
    EXPECT_EQ(StoredTier(10), open ? 0 : -1);
  }
}

}  // namespace
