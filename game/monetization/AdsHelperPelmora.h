#pragma once

#include "engine/scene/Behaviour.h"

// A second behaviour of the ad subsystem; it has no fields and no operations.
class AdsHelperPelmora : public engine::Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}
};
