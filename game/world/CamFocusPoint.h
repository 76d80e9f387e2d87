#pragma once

#include "engine/scene/Behaviour.h"

// Marks a point the camera may look at; it has no behaviour of its own.
class CamFocusPoint : public engine::Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}
};
