/*
 * Checks how the starting grid is built from stored tiers and how it changes through adding,
 * merging, improving and applying units. The tests write settings before Load, because the grid is
 * set up from them while the scene loads. Afterwards they compare three views of the same roster:
 * the crowd's tiers list, the units standing on the cells, and the stored keys. Apply carries the
 * list over to the units, while OnChangeTiers goes the other way after a merge and also stores the
 * result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/combat/ActivatorDetector.h"
#include "game/combat/CharacterVisual.h"
#include "game/combat/Weapon.h"
#include "tests/game/combat/CrowdScene.h"

using engine::Vec3;

namespace {

// Adds readers for two of those views, the stored keys and the units on the cells, so that a test
// can tell which of them went out of step.
class RosterTest : public CrowdScene {
 protected:
  std::vector<int> StoredTiers(int count) {
    std::vector<int> out;
    // The fallback -99 is not a tier, so a key that was never written cannot be mistaken for a
    // stored -1, which means an empty cell.
    for (int i = 0; i < count; ++i) out.push_back(tw->Settings().GetInt("Tier " + std::to_string(i), -99));
    return out;
  }
  // The tier standing on each cell (-1 empty).
  std::vector<int> Board() {
    // Reads the units themselves and not the tiers list, so a changed list shows here only after
    // units have been made or removed to match. The length follows GridManager::COUNT, nine or
    // twelve in these tests.
    std::vector<int> out;
    for (int i = 0; i < GridManager::COUNT; ++i) {
      CharacterBase* u = crowd().playersOnStart[static_cast<size_t>(i)].Get();
      out.push_back(u ? u->Tier() : -1);
    }
    return out;
  }
};

TEST_F(RosterTest, NewPlayerGetsOneTierZeroUnitOnCellOneAndNothingIsStored) {
  Load();
  EXPECT_EQ(GridManager::COUNT, 9);
  EXPECT_EQ(crowd().tiers, (std::vector<int>{-1, 0, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(crowd().StartCount(), 1);
  // The default roster must stay out of the store: a load alone writes no tier key.
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(tw->Settings().HasKey("Tier " + std::to_string(i))) << i;

  CharacterBase* unit = crowd().playersOnStart[1].Get();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetGameObject().Name(), "Grid Player 1");
  EXPECT_EQ(unit->GetGameObject().Tag(), "PlayerOnGrid");
  EXPECT_EQ(unit->CharacterState(), CharacterState::WaitStart);
  EXPECT_TRUE(unit->IsPlayerByGrid);
  EXPECT_EQ(unit->Tier(), 0);
  EXPECT_EQ(Cell(1).CurrentCharacterBase(), unit);
  EXPECT_EQ(unit->GetTransform().Parent(), crowd().playersPool.Get());
  EXPECT_EQ(unit->GetTransform().Position(), Cell(1).GetPoint() + Vec3(0, unit->StartY(), 0));
  for (int i : {0, 2, 8}) EXPECT_EQ(Cell(i).CurrentCharacterBase(), nullptr);
}

TEST_F(RosterTest, StoredTiersRebuildTheGridWithTheWeaponLevel) {
  StoreTiers({3, -1, -1, -1, 5});
  tw->Settings().SetInt("Level_UpgradeWeapon", 4);
  Load();
  EXPECT_EQ(Board(), (std::vector<int>{3, -1, -1, -1, 5, -1, -1, -1, -1}));
  EXPECT_EQ(crowd().StartCount(), 2);
  // Empty cells do not take part in the minimum; otherwise the result would be -1 and not 3.
  EXPECT_EQ(crowd().MinTier(), 3);
  EXPECT_EQ(crowd().MaxTier(), 5);
  EXPECT_EQ(crowd().GetCharacterOnGridCount(), 2);
  CharacterBase& unit = *crowd().playersOnStart[0];
  // The weapon adds 0.5 damage per level to the base of this tier: 5 + 0.5 * 4 = 7.
  EXPECT_FLOAT_EQ(unit.damage, 5 + 0.5f * 4);
  EXPECT_EQ(unit.CharacterVisual->Weapon->CurrentEffect()->Name(), "WeaponEffect 4");
}

// A damaged store (a tier the game never writes) gives the cell its default, with a warning naming the key,
// instead of a unit without a look that merges on beyond the top tier.
TEST_F(RosterTest, AStoredTierOutsideTheTiersGivesTheCellItsDefault) {
  // 13 lies just above the top tier and 12 is the top tier itself, so the upper bound is tested
  // from both sides. -7 is below the range, while -1 and 0 are valid. Units end up on cells 1, 3
  // and 5, which gives the StartCount of 3.
  StoreTiers({13, 99, -7, 12, -1, 0});
  // The capture has to exist before Load, since the warnings are written while the grid is built.
  engine::LogCapture log;
  Load();
  EXPECT_EQ(Board(), (std::vector<int>{-1, 0, -1, 12, -1, 0, -1, -1, -1}));
  EXPECT_EQ(crowd().StartCount(), 3);
  EXPECT_TRUE(
      log.Contains("the stored \"Tier 0\" holds 13, not a tier from 0 to 12 or -1 (empty); the cell's "
                   "default -1 is used"));
  EXPECT_TRUE(log.Contains("\"Tier 1\" holds 99")) << "cell 1's default is a tier-0 unit";
  EXPECT_TRUE(log.Contains("\"Tier 2\" holds -7"));
  EXPECT_FALSE(log.Contains("\"Tier 3\"")) << "the top tier is a tier";
  EXPECT_FALSE(log.Contains("no tier look"));
}

TEST_F(RosterTest, AfterThirtyWinsTheGridHasTwelveCells) {
  StoreTiers({2, 0, 1});
  tw->Settings().SetInt("LastComplitedLevel", 30);
  Load();
  EXPECT_EQ(GridManager::COUNT, 12);
  EXPECT_EQ(crowd().tiers, (std::vector<int>{2, 0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(crowd().defaultTiers.size(), 12u);
  // Cells 0 to 10 are marked as taken, so the first empty cell is number 11, the last of the three
  // bonus cells.
  crowd().tiers = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1};
  crowd().AddPlayer();
  EXPECT_EQ(Board()[11], 0) << "a bonus cell takes units";
}

TEST_F(RosterTest, AddPlayerFillsTheFirstEmptyCellAndSaves) {
  StoreTiers({0, 0});
  Load();
  crowd().AddPlayer();
  EXPECT_EQ(Board(), (std::vector<int>{0, 0, 0, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(StoredTiers(9), (std::vector<int>{0, 0, 0, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(crowd().GetCharacterOnGridCount(), 3);

  // Changing the list alone creates no units; Apply fills the board before the snapshot of the
  // full grid is taken.
  crowd().tiers.assign(9, 1);
  crowd().Apply();
  const std::vector<int> full = Board();
  crowd().AddPlayer();
  crowd().AddImproovePlayer();
  EXPECT_EQ(Board(), full) << "a full grid takes nothing";
}

TEST_F(RosterTest, ImprovedUnitByLargestTierCreated) {
  // The offer does not grow evenly with the largest tier. It is 2 up to tier 1, 3 at tiers 2 and
  // 4, 4 at tier 5, and 5 at tiers 6 and 7. At 8 it is -1, which means no unit, and from 9 on it
  // is 5 again.
  const struct {
    int largest, offered;
  } table[] = {{-1, 2}, {0, 2}, {1, 2}, {2, 3}, {4, 3}, {5, 4}, {6, 5}, {7, 5}, {8, -1}, {9, 5}, {12, 5}};
  for (const auto& row : table)
    EXPECT_EQ(CharacterManager::ImproovedTier(row.largest), row.offered) << row.largest;

  StoreTiers({9, -1});
  Load();
  crowd().AddImproovePlayer();
  EXPECT_EQ(Board()[1], 5);
  // The board still holds a tier 9 unit, which would give an offer of 5. That nothing is added
  // shows that the largest tier comes from tiersIntNumber and not from the units on the grid.
  crowd().tiersIntNumber = {8};
  crowd().AddImproovePlayer();
  EXPECT_EQ(Board()[2], -1) << "no unit after a largest tier of 8";
}

TEST_F(RosterTest, MergeIsStoredButMinAndMaxKeepTheirLevelStartValues) {
  StoreTiers({0, 0});
  Load();
  // the grid merges the unit of cell 0 into the one of cell 1
  CharacterBase* carried = Cell(0).CurrentCharacterBase();
  CharacterBase* target = Cell(1).CurrentCharacterBase();
  // Cell 0 is cleared and the target gets its new tier before OnChangeTiers, because that call
  // reads the result of the merge back into the list and the store.
  Cell(0).SetCurrentCharacterBase(nullptr);
  tw->Destroy(&carried->GetGameObject());
  target->SetNewTier(1, -1);
  crowd().OnChangeTiers();
  EXPECT_EQ(crowd().tiers[0], -1);
  EXPECT_EQ(crowd().tiers[1], 1);
  EXPECT_EQ(crowd().playersOnStart[1].Get(), target);
  EXPECT_EQ(StoredTiers(2), (std::vector<int>{-1, 1}));
  EXPECT_EQ(crowd().MaxTier(), 0);
  // Unlike MaxTier, which still reports the 0 from the start of the level, StartCount follows the
  // merge and drops from 2 to 1.
  EXPECT_EQ(crowd().StartCount(), 1);
}

TEST_F(RosterTest, ApplyKeepsEachLookAndGivesTheNewWeapon) {
  StoreTiers({2, 6});
  Load();
  CharacterVisual* look = crowd().playersOnStart[1]->CharacterVisual.Get();
  GameController::SetLevelUpgradeWeapon(3);
  crowd().Apply();
  CharacterBase& unit = *crowd().playersOnStart[1];
  // The same look object must still be there: Apply updates the weapon and does not rebuild the
  // unit's visual. The damage becomes 8 + 0.5 * 3 = 9.5.
  EXPECT_EQ(unit.CharacterVisual.Get(), look);
  EXPECT_FLOAT_EQ(unit.damage, 8 + 1.5f);
  EXPECT_EQ(unit.CharacterVisual->Weapon->CurrentEffect()->Name(), "WeaponEffect 3");
  EXPECT_EQ(crowd().GetCharacterOnGridCount(), 2) << "no unit is created twice";
}

TEST_F(RosterTest, ApplyRemovesTheUnitOfAnEmptiedCell) {
  StoreTiers({0, 4});
  Load();
  engine::Ref<CharacterBase> gone(crowd().playersOnStart[0].Get());
  crowd().tiers[0] = -1;
  crowd().Apply();
  // The frame gives the world time to carry out the removal before the Ref is tested.
  tw.Frames(1);
  EXPECT_FALSE(gone);
}

TEST_F(RosterTest, FirstLevelOfAFreshInstallRunsAtOnce) {
  // No start click follows: with this setting at 0, loading alone must bring the game into the
  // run, with the default unit of cell 1 as the whole crowd.
  tw->Settings().SetInt("FirstLevelComplited", 0);
  Load();
  EXPECT_EQ(GameController::GameState(), GameState::Run);
  ASSERT_EQ(crowd().playersInGame.size(), 1u);
  EXPECT_EQ(crowd().playersInGame[0].Get(), crowd().playersOnStart[1].Get());
}

TEST_F(RosterTest, LevelUnitsArePreparedOnTheFirstFrame) {
  Load(R"({"template": "WaitingUnit", "position": [0, 0, 6]},
          {"template": "ZoneEnemy", "name": "Lone Enemy", "position": [0, 0, 9]})");
  CharacterBase* waiting = Unit("WaitingUnit");
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(waiting->CharacterState(), CharacterState::WaitActivate);
  EXPECT_TRUE(waiting->activatorDetector->GetGameObject().ActiveSelf());
  EXPECT_FLOAT_EQ(waiting->Health(), 4);
  CharacterBase* enemy = Unit("Lone Enemy");
  // The test steps no frame after Load, so these are the values that loading leaves. An enemy
  // outside a fight has its health but no state yet, while the waiting unit already has an active
  // sensor.
  EXPECT_EQ(enemy->CharacterState(), CharacterState::Unknown);
  EXPECT_FLOAT_EQ(enemy->Health(), 4);
}

}  // namespace
