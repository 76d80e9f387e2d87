#pragma once

#include "engine/core/Math.h"

// The castle fight's plain rules: how many defenders come out, how long the door stays open and where
// each defender stands.
namespace CastleRules {

inline constexpr int kMinDefenders = 2;
inline constexpr float kFightTimeBase = 1.5f;
inline constexpr float kFightTimePerDefender = 0.125f;

// Defenders for a crowd that started with `startCount` units from the grid and reached the castle with
// `arrived`: the start count plus half of those picked up on the way (rounded towards zero), at least
// kMinDefenders.
int DefenderCount(int startCount, int arrived);

// Seconds the door stays open for that many defenders.
float FightTime(int defenders);

// Where defender i stands, from the start point: two columns `spacing` apart, a row every two
// defenders, `spacing` deeper each row.
engine::Vec3 DefenderOffset(int i, float spacing);

}  // namespace CastleRules
