#pragma once

#include "engine/core/ClassState.h"
#include "engine/scene/Behaviour.h"
#include "game/core/GameState.h"

// The phase of the level being played, for every folder of the game. The level's controller owns it:
// when it becomes the scene's controller it attaches its own phase field, which stays the one place the
// phase is kept. Without a controller (a scene that has none, or once it is gone) the phase reads Grid
// and writes are ignored.
class LevelPhase {
 public:
  static ::GameState Current() { return _owner ? *_phase : ::GameState::Grid; }
  static void Set(::GameState state) {
    if (_owner) *_phase = state;
  }
  // True while a controller owns the phase.
  static bool Owned() { return static_cast<bool>(_owner); }
  // The owner's phase field lives as long as the owner does; the phase forgets both once it is destroyed.
  static void Attach(engine::Behaviour& owner, ::GameState& phase) {
    _owner = &owner;
    _phase = &phase;
  }

  static void ResetClassState() {
    _owner = nullptr;
    _phase = nullptr;
  }
  ENGINE_CLASS_STATE(LevelPhase, &LevelPhase::ResetClassState, nullptr);

 private:
  static inline engine::Ref<engine::Behaviour> _owner;
  static inline ::GameState* _phase = nullptr;
};
