/*
 * Stateless arithmetic that sizes, times and lays out the castle's defence.
 */
#include "game/world/CastleRules.h"

#include <algorithm>

namespace CastleRules {

int DefenderCount(int startCount, int arrived) {
  return std::max(startCount + (arrived - startCount) / 2, kMinDefenders);
}

float FightTime(int defenders) {
  return static_cast<float>(defenders) * kFightTimePerDefender + kFightTimeBase;
}

// With spacing 2, defender 3 stands at x = 1, z = 2.
engine::Vec3 DefenderOffset(int i, float spacing) {
  return {(static_cast<float>(i % 2) - 0.5f) * spacing, 0.0f, static_cast<float>(i / 2) * spacing};
}

}  // namespace CastleRules
