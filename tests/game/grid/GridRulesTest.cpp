/*
 * Checks the drop and merge rules on plain numbers, without a world or a scene.
 */
#include "game/grid/GridRules.h"

#include <gtest/gtest.h>

using GridRules::DropAction;

TEST(GridRulesTest, DropDecision) {
  constexpr int kTop = 12;
  // A standing tier of -1 means an empty cell. The tier 0 row makes sure that 0 is treated as a
  // real unit.
  const struct {
    const char* name;
    bool overCell;
    int carried, standing;
    DropAction action;
  } table[] = {
      {"off the grid", false, 3, -1, DropAction::Return},
      {"off the grid over a partner", false, 3, 3, DropAction::Return},
      {"empty cell", true, 3, -1, DropAction::Move},
      {"other tier", true, 3, 4, DropAction::Swap},
      {"same tier", true, 3, 3, DropAction::Merge},
      {"tier 0", true, 0, 0, DropAction::Merge},
      {"below the top", true, kTop - 1, kTop - 1, DropAction::Merge},
      {"two top tiers swap", true, kTop, kTop, DropAction::Swap},
  };
  for (const auto& row : table)
    EXPECT_EQ(GridRules::DecideDrop(row.overCell, row.carried, row.standing, kTop), row.action) << row.name;
}

TEST(GridRulesTest, TheTopTierFollowsTheScene) {
  // Two fives cannot merge when 5 is the top, but can once the top is 6.
  EXPECT_FALSE(GridRules::CanMerge(5, 5, 5));
  EXPECT_TRUE(GridRules::CanMerge(5, 5, 6));
  EXPECT_FALSE(GridRules::CanMerge(5, -1, 6)) << "an empty cell is no partner";
}
