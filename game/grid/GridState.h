#pragma once

#include <array>

#include "engine/scene/Fields.h"

// The highlight of a grid cell.
enum class GridState {
  Common = 0,
  Recommended = 1,  // holds a unit that the carried unit can merge with
  Selected = 2,     // under the carried unit, or the cell it was lifted from
};

template <>
struct engine::EnumNames<GridState> {
  static constexpr std::array<const char*, 3> names{"Common", "Recommended", "Selected"};
};
