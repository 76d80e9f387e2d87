#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "game/combat/CharacterBase.h"

// The crowd's plain rules: who is alive, who fights whom, which unit the shop offers. The crowd manager
// applies them to its lists; the simulator and tests call them directly.
namespace CrowdRules {

// From this distance on a candidate is never chosen as the nearest.
inline constexpr float kNeverChosen = 99999.0f;

// A unit that exists and is not dead.
inline bool IsAlive(const CharacterBase* unit) {
  return unit && unit->CharacterState() != CharacterState::Dead;
}

// Living units of a list.
size_t CountAlive(const std::vector<engine::Ref<CharacterBase>>& list);

// Removes the first entry that refers to the unit; the others keep their order.
void RemoveFirst(std::vector<engine::Ref<CharacterBase>>& list, const CharacterBase* unit);

// The index of the nearest of the points (the first among equal distances; from kNeverChosen on none).
std::optional<size_t> NearestIndex(const engine::Vec3& from, std::span<const engine::Vec3> points);

// The nearest living unit of the list by the same rule, or null.
CharacterBase* Nearest(const engine::Vec3& from, const std::vector<engine::Ref<CharacterBase>>& list);

// One enemy of a zone and what it does: annihilate with `player`, or (without a partner) chase `player`.
struct ZoneMatch {
  size_t enemy;
  size_t player;
  bool annihilates;
};

// Pairs an enemy zone with the crowd from the units' depths along the track. The enemies are taken from
// the nearest (lowest z) on; the k-th of them meets the k-th unit from the front of the crowd (highest z),
// and the enemies left over chase the rearmost unit. Indices refer to the given spans; equal depths keep
// their order. No match at all without players.
std::vector<ZoneMatch> PairZone(std::span<const float> playerZ, std::span<const float> enemyZ);

// The tier of the improved unit the shop offers when the largest tier created so far is `largestTier`;
// -1 when none is offered.
int ImproovedTier(int largestTier);

// The boss's tier and weapon tier on level `levelNumber` (counted from 1): a tier every 10 levels, a
// weapon tier every 15, never beyond the highest there is.
int BossTier(int levelNumber, int maxTier);
int BossWeaponTier(int levelNumber, int maxWeaponTier);
// The same for the level being played (one more than the levels won) and the crowd manager's tiers.
int CurrentBossTier();
int CurrentBossWeaponTier();

}  // namespace CrowdRules
