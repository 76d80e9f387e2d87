/*
 * Checks two computations on plain vectors against tables of cases: choosing the nearest point to
 * an origin, and pairing a zone's enemies with player units by depth. Both answer with indices
 * into the vectors they are given, so no world or scene is loaded. Each row holds its inputs and
 * the expected answer, and its name is printed when it fails.
 */
#include "game/combat/CrowdRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using engine::Vec3;

TEST(CrowdRulesTest, NearestIsTheFirstOfTheClosestBelowTheCutOff) {
  const struct {
    const char* name;
    std::vector<Vec3> points;
    std::optional<size_t> nearest;
  } table[] = {
      {"none", {}, std::nullopt},
      {"one", {{3, 0, 4}}, 0},
      {"closest wins", {{0, 0, 9}, {0, 0, -2}, {5, 0, 0}}, 1},
      {"first on a tie", {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}}, 0},
      {"distance is in 3D", {{0, 3, 0}, {2, 0, 2}}, 1},
      {"at the cut-off nothing", {{CrowdRules::kNeverChosen, 0, 0}}, std::nullopt},
      {"just below the cut-off", {{CrowdRules::kNeverChosen, 0, 0}, {99998, 0, 0}}, 1},
  };
  // In the tie row all three points lie 1 from the origin, so index 0 shows that an equal distance
  // does not replace an earlier one. In the 3D row the distances are 3 and about 2.83; a search
  // that ignored height would choose index 0 instead.
  for (const auto& row : table)
    EXPECT_EQ(CrowdRules::NearestIndex(Vec3(0.0f), row.points), row.nearest) << row.name;
}

TEST(CrowdRulesTest, ZonePairsTheFrontOfTheCrowdWithTheNearestEnemies) {
  using M = CrowdRules::ZoneMatch;
  const struct {
    const char* name;
    std::vector<float> players, enemies;
    std::vector<M> matches;
  } table[] = {
      {"no players, no match", {}, {5, 6}, {}},
      {"no enemies", {1, 2}, {}, {}},
      // players by depth: 1 (z 0), 2 (z 1), 0 (z 3); enemies by depth: 1 (z 10), 0 (z 12)
      {"front meets nearest", {3, 0, 1}, {12, 10}, {{1, 0, true}, {0, 2, true}}},
      // the third enemy has no partner and chases the rearmost unit
      {"extra enemies chase the rear", {2, 1}, {20, 21, 22}, {{0, 0, true}, {1, 1, true}, {2, 1, false}}},
      // equal depths keep the given order: the later of two equal players is the front one
      {"ties keep their order", {4, 4}, {9, 9}, {{0, 1, true}, {1, 0, true}}},
  };
  for (const auto& row : table) {
    const auto got = CrowdRules::PairZone(row.players, row.enemies);
    // The loop below indexes both lists by i, so unequal sizes have to end the test here.
    ASSERT_EQ(got.size(), row.matches.size()) << row.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].enemy, row.matches[i].enemy) << row.name << " #" << i;
      EXPECT_EQ(got[i].player, row.matches[i].player) << row.name << " #" << i;
      EXPECT_EQ(got[i].annihilates, row.matches[i].annihilates) << row.name << " #" << i;
    }
  }
}
