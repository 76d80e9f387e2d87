#pragma once

#include <cstdint>
#include <random>

#include "engine/core/Math.h"

namespace engine {

// The one seeded random source of a world. Same seed, same sequence.
class Random {
 public:
  explicit Random(uint64_t seed = 1) : engine_(seed) {}
  void Seed(uint64_t seed) { engine_.seed(seed); }

  // Uniform float in [min, max].
  float Range(float min, float max);
  // Uniform int in [min, max) like the usual engine convention; returns min when max <= min.
  int Range(int min, int max);
  // Uniform float in [0, 1].
  float Value();
  Vec2 InsideUnitCircle();
  Vec3 InsideUnitSphere();

 private:
  std::mt19937_64 engine_;
};

}  // namespace engine
