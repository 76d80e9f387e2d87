/*
 * Checks the castle's arithmetic with plain numbers and no world: how many defenders come, how
 * long the fight lasts and where they stand.
 */
#include "game/world/CastleRules.h"

#include <gtest/gtest.h>

TEST(CastleRulesTest, DefendersAreTheStartPlusHalfThePickedUpAtLeastTwo) {
  const struct {
    int start, arrived, defenders;
  } table[] = {
      // fewer arrived than started: half the loss is taken off, rounded towards zero
      {1, 1, 2}, {0, 0, 2}, {3, 3, 3}, {3, 4, 3}, {3, 5, 4},
      {1, 9, 5}, {9, 9, 9}, {6, 1, 4}, {6, 3, 5}, {12, 30, 21},
  };
  // For 6 started and 3 arrived, -3 / 2 is -1 in integer division, which gives 5. For 1 and 1 the
  // sum is 1 and is raised to 2.
  for (const auto& row : table)
    EXPECT_EQ(CastleRules::DefenderCount(row.start, row.arrived), row.defenders)
        << row.start << " started, " << row.arrived << " arrived";
}

TEST(CastleRulesTest, FightTimeGrowsWithTheDefenders) {
  // Both values fit 1.5 s plus 0.125 s for each defender.
  EXPECT_FLOAT_EQ(CastleRules::FightTime(2), 1.75f);
  EXPECT_FLOAT_EQ(CastleRules::FightTime(8), 2.5f);
}

TEST(CastleRulesTest, DefendersStandInTwoColumnsRowByRow) {
  const struct {
    int i;
    float x, z;
  } table[] = {{0, -1, 0}, {1, 1, 0}, {2, -1, 2}, {3, 1, 2}, {6, -1, 6}};
  for (const auto& row : table) {
    // Index 6 is row 3 on the left: z = 3 * 2, x = minus half the spacing.
    const engine::Vec3 at = CastleRules::DefenderOffset(row.i, 2.0f);
    EXPECT_FLOAT_EQ(at.x, row.x) << row.i;
    EXPECT_FLOAT_EQ(at.y, 0.0f) << row.i;
    EXPECT_FLOAT_EQ(at.z, row.z) << row.i;
  }
}
