#pragma once

#include <array>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

// An axis-aligned rectangle: its lower-left corner and its size.
struct Rect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  static Rect MinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + width, y + height}; }
  Vec2 Size() const { return {width, height}; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  float XMax() const { return x + width; }
  float YMax() const { return y + height; }
  // Edges count as inside.
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

// A 2D affine map: p -> ax * p.x + ay * p.y + t (translation, rotation and scale of interface elements).
struct Affine2 {
  Vec2 ax{1.0f, 0.0f};
  Vec2 ay{0.0f, 1.0f};
  Vec2 t{0.0f, 0.0f};

  static Affine2 Scale(float s) { return {{s, 0.0f}, {0.0f, s}, {0.0f, 0.0f}}; }
  // Translate(position) * Rotate(degrees) * Scale(scale).
  static Affine2 Trs(Vec2 position, float degrees, Vec2 scale) {
    Affine2 m;
    float c = 1.0f, s = 0.0f;
    if (degrees != 0.0f) {
      c = std::cos(degrees * kDeg2Rad);
      s = std::sin(degrees * kDeg2Rad);
    }
    m.ax = Vec2(c, s) * scale.x;
    m.ay = Vec2(-s, c) * scale.y;
    m.t = position;
    return m;
  }

  Vec2 Point(Vec2 p) const { return ax * p.x + ay * p.y + t; }
  Vec2 Vector(Vec2 v) const { return ax * v.x + ay * v.y; }
  Affine2 operator*(const Affine2& o) const { return {Vector(o.ax), Vector(o.ay), Point(o.t)}; }
  float Determinant() const { return ax.x * ay.y - ay.x * ax.y; }
  // False (and m unchanged) for a map that squashes everything to a line or a point (scale 0).
  bool Inverse(Affine2& m) const {
    const float det = Determinant();
    if (std::fabs(det) < 1e-12f) return false;
    const float id = 1.0f / det;
    Affine2 r;
    r.ax = Vec2(ay.y, -ax.y) * id;
    r.ay = Vec2(-ay.x, ax.x) * id;
    r.t = -(r.ax * t.x + r.ay * t.y);
    m = r;
    return true;
  }
  // The corners of a rectangle after the map: lower-left, lower-right, upper-right, upper-left.
  std::array<Vec2, 4> Corners(const Rect& r) const {
    return {Point({r.x, r.y}), Point({r.XMax(), r.y}), Point({r.XMax(), r.YMax()}), Point({r.x, r.YMax()})};
  }
  // Axis-aligned bounds of a rectangle after the map.
  Rect Bounds(const Rect& r) const {
    const auto c = Corners(r);
    Vec2 lo = c[0], hi = c[0];
    for (const Vec2& p : c) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    return Rect::MinMax(lo, hi);
  }
};

}  // namespace engine
