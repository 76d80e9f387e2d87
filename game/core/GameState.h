/*
 * Pairs each level phase with its text name, in the order of the enum values.
 */
#pragma once

#include <array>

#include "engine/scene/Fields.h"

// The phase of a level.
enum class GameState { Grid = 0, Run = 1, Fight = 2, End = 3 };

template <>
struct engine::EnumNames<GameState> {
  static constexpr std::array<const char*, 4> names{"Grid", "Run", "Fight", "End"};
};
