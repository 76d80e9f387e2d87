/*
 * Answers the crowd's questions from lists and plain numbers: who lives, who is nearest, who meets
 * whom, and which tiers apply. Both nearest searches share NearestOf, and PairZone works on index
 * orders from OrderByDepth, leaving its input untouched. Only the two functions for the current
 * level read global game state.
 */
#include "game/combat/CrowdRules.h"

#include <algorithm>
#include <numeric>

#include "game/combat/CharacterManager.h"
#include "game/core/SaturatingInt.h"
#include "game/core/TempSaveLoad.h"

namespace CrowdRules {

size_t CountAlive(const std::vector<engine::Ref<CharacterBase>>& list) {
  size_t n = 0;
  for (const auto& u : list) n += IsAlive(u.Get());
  return n;
}

void RemoveFirst(std::vector<engine::Ref<CharacterBase>>& list, const CharacterBase* unit) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->Get() == unit) {
      // Erasing invalidates the iterator, so the loop ends here; a unit not in the list changes
      // nothing.
      list.erase(it);
      return;
    }
}

namespace {
// The nearest-candidate rule over `count` candidates; positionOf(i) is empty for one that does not count.
template <class PositionOf>
std::optional<size_t> NearestOf(const engine::Vec3& from, size_t count, PositionOf positionOf) {
  std::optional<size_t> best;
  float bestDistance = kNeverChosen;
  for (size_t i = 0; i < count; ++i) {
    const std::optional<engine::Vec3> p = positionOf(i);
    if (!p) continue;
    const float d = glm::distance(from, *p);
    // The strict comparison keeps the first of equal distances and rejects a candidate at exactly
    // kNeverChosen.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}
}  // namespace

std::optional<size_t> NearestIndex(const engine::Vec3& from, std::span<const engine::Vec3> points) {
  return NearestOf(from, points.size(),
                   [points](size_t i) { return std::optional<engine::Vec3>(points[i]); });
}

CharacterBase* Nearest(const engine::Vec3& from, const std::vector<engine::Ref<CharacterBase>>& list) {
  const auto i = NearestOf(from, list.size(), [&list](size_t k) -> std::optional<engine::Vec3> {
    const CharacterBase* c = list[k].Get();
    // Dead or missing units are skipped without shifting the others, so the result still indexes
    // the list.
    if (!IsAlive(c)) return std::nullopt;
    return c->GetTransform().Position();
  });
  return i ? list[*i].Get() : nullptr;
}

namespace {
std::vector<size_t> OrderByDepth(std::span<const float> z) {
  std::vector<size_t> order(z.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Sorts indices, not depths: z of 5, 2, 5 gives the order 1, 0, 2.
  std::stable_sort(order.begin(), order.end(), [z](size_t a, size_t b) { return z[a] < z[b]; });
  return order;
}
}  // namespace

std::vector<ZoneMatch> PairZone(std::span<const float> playerZ, std::span<const float> enemyZ) {
  std::vector<ZoneMatch> matches;
  // Without this exit players.front() below would read an empty vector.
  if (playerZ.empty()) return matches;
  const std::vector<size_t> players = OrderByDepth(playerZ);
  const std::vector<size_t> enemies = OrderByDepth(enemyZ);
  matches.reserve(enemies.size());
  // With player depths 1, 4 and enemy depths 12, 10, 11, enemy 1 meets player 1, enemy 2 meets
  // player 0, and enemy 0 chases player 0.
  for (size_t k = 0; k < enemies.size(); ++k) {
    if (k < players.size())
      matches.push_back({enemies[k], players[players.size() - 1 - k], true});
    else
      matches.push_back({enemies[k], players.front(), false});
  }
  return matches;
}

// Tier 8 is the one input without an offer; from 9 on the answer is 5 again.
int ImproovedTier(int largestTier) {
  if (largestTier <= 1) return 2;
  if (largestTier <= 4) return 3;
  if (largestTier == 5) return 4;
  if (largestTier <= 7) return 5;
  if (largestTier == 8) return -1;
  return 5;
}

int BossTier(int levelNumber, int maxTier) {
  // Integer division: level 9 gives tier 0, level 25 tier 2, unless maxTier is lower.
  return std::min(maxTier, levelNumber / 10);
}

int BossWeaponTier(int levelNumber, int maxWeaponTier) {
  return std::min(maxWeaponTier, levelNumber / 15);
}

namespace {
int CurrentLevelNumber() {
  // The saturating sum keeps the highest int from wrapping to a negative level.
  return saturating::Add(TempSaveLoad::LastComplitedLevel(), 1);
}
}  // namespace

int CurrentBossTier() {
  return BossTier(CurrentLevelNumber(), CharacterManager::MAX_Tier());
}

int CurrentBossWeaponTier() {
  return BossWeaponTier(CurrentLevelNumber(), CharacterManager::MAX_WeaponTier());
}

}  // namespace CrowdRules
