#pragma once

#include <array>

#include "engine/scene/Fields.h"

namespace Pelmora {
// The keys of the game screens' pop-up table.
enum class PopUpsType { RATE_US = 0, BUY_IMPOSTER = 1, TERM = 2 };
}  // namespace Pelmora

template <>
struct engine::EnumNames<Pelmora::PopUpsType> {
  static constexpr std::array<const char*, 3> names{"RATE_US", "BUY_IMPOSTER", "TERM"};
};
