#pragma once

#include <array>

#include "engine/scene/Fields.h"

// The state of one unit; entering a state has the effects listed on CharacterBase::SetCharacterState.
enum class CharacterState {
  Unknown = 0,         // on creation
  WaitStart = 1,       // standing on the merge grid
  WaitActivate = 2,    // waiting on the track to be picked up
  EnemyWaitFight = 3,  // an enemy waiting in its zone
  Run = 4,             // running or approaching a target
  Fight = 5,           // attacking within range
  Dance = 6,           // celebrating
  Throw = 7,           // the win routine's throw
  Dead = 8,            // final
};

template <>
struct engine::EnumNames<CharacterState> {
  static constexpr std::array<const char*, 9> names{
      "Unknown", "WaitStart", "WaitActivate", "EnemyWaitFight", "Run", "Fight", "Dance", "Throw", "Dead"};
};
