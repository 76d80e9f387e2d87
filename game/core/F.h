#pragma once

// Small math helpers of the game.
class F {
 public:
  // The angle in degrees of the planar vector (usualX, usualY): 90 or 270 on the y axis, otherwise
  // atan(y / x) plus 180 for negative x. The result lies in [-90, 270); it is not wrapped.
  static float GetAngleOfVector(float usualX, float usualY);
};
