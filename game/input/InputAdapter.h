#pragma once

#include <string_view>

#include "engine/core/Event.h"
#include "game/core/BehaviourSingleton.h"

// Turns the finger into the crowd's steering during the run: holding it down drives the crowd forward
// (InputZ rises towards 1, and falls back while the finger is lifted) and moving it sideways raises
// NeedMoveXAction with the move as a fraction of the screen width.
class InputAdapter : public BehaviourSingleton<InputAdapter> {
 public:
  // The pointer is projected this far in front of the main camera; above this world height it is on
  // the upper part of the screen, where touches do not steer.
  static constexpr float DEPTH_Projection = 10.0f;
  static constexpr float MAX_PointerHeight = 12.0f;
  // Set to 1 once the player accepted the terms; until then touches do not drive the crowd.
  static constexpr std::string_view KEY_IsShowTerms = "IsShowTerms";

  // Forward drive, 0..1. Class-wide: it outlives scenes (0 in a new world) and is forced to 0 on every
  // frame off the run.
  static inline float InputZ = 0.0f;
  // A sideways move request, as a fraction of the screen width.
  static inline engine::Event<float> NeedMoveXAction;
  static void ResetClassState() { InputZ = 0.0f; }
  static void ClearClassEvents() { NeedMoveXAction.Clear(); }
  ENGINE_CLASS_STATE(InputAdapter, &InputAdapter::ResetClassState, &InputAdapter::ClearClassEvents);

  float smoothX = 0.0f;      // per second: how fast floatingX follows the finger
  float smoothZUp = 0.0f;    // rise of InputZ per second while the finger is held
  float smoothZDown = 0.0f;  // fall of InputZ per second while the finger is lifted
  float floatingX = 0.0f;    // smoothed finger position, 0 at the left edge of the screen, 1 at the right
  float curX = 0.0f;         // finger position of this frame, same scale

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
    f.Field("smoothX", &InputAdapter::smoothX);
    f.Field("smoothZUp", &InputAdapter::smoothZUp);
    f.Field("smoothZDown", &InputAdapter::smoothZDown);
  }

  void Update() override;
};
