#pragma once

#include "engine/scene/Behaviour.h"

// A placeholder for material experiments; does nothing.
class TestingMaterials : public engine::Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}
  void SetUpSomeMaterials() {}
};
