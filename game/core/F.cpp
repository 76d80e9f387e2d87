/*
 * Turns a planar vector into degrees; (-1, 1) gives -45 + 180 = 135.
 */
#include "game/core/F.h"

#include <cmath>

float F::GetAngleOfVector(float usualX, float usualY) {
  if (usualX == 0.0f) return usualY >= 0.0f ? 90.0f : 270.0f;
  float angle = std::atan(usualY / usualX) * 57.29578f;
  if (usualX < 0.0f) angle += 180.0f;
  return angle;
}
