#pragma once

#include <array>

namespace engine {
template <class E>
struct EnumNames;
}

namespace Pelmora::Slingshot {
// The state of a slingshot unit as other code reads it.
enum class CharacterStates { Idle = 0, Fly = 1, Move = 2, Fight = 3 };
}  // namespace Pelmora::Slingshot

template <>
struct engine::EnumNames<Pelmora::Slingshot::CharacterStates> {
  static constexpr std::array<const char*, 4> names{"Idle", "Fly", "Move", "Fight"};
};
