/*
 * Numbers the sound effects and gives each a text name; the names follow the values 0 to 5, so a
 * new kind needs both lists extended.
 */
#pragma once

#include <array>

#include "engine/scene/Fields.h"

// The kinds of sound effect the game plays.
enum class SOUND_TYPE {
  MERGE = 0,
  WEAPON_UPGRADE = 1,
  ATTACK_IMPOSTOR = 2,
  ATTACK_CASTLE = 3,
  DEATH = 4,
  NEW_IMPOSTOR = 5
};

template <>
struct engine::EnumNames<SOUND_TYPE> {
  static constexpr std::array<const char*, 6> names{"MERGE",         "WEAPON_UPGRADE", "ATTACK_IMPOSTOR",
                                                    "ATTACK_CASTLE", "DEATH",          "NEW_IMPOSTOR"};
};
