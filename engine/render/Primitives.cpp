#include "engine/render/Primitives.h"

#include <cmath>

namespace engine {

namespace {

// Few enough for a crowd of hundreds on a software rasteriser, enough for smooth silhouettes at the
// size units are seen at; a multiple of 4, so that the round shapes reach their full width on x and z.
constexpr int kSegments = 16;
// Rings of a half sphere from its pole to the equator.
constexpr int kHemisphereSteps = 4;
// The far versions of the round shapes.
constexpr int kFarSegments = 8;
constexpr int kFarHemisphereSteps = 2;
// The versions cast into shadow maps: a hexagon around (it spans 0.87 to 1 of the circle's width; the
// map's texels are coarser than that), widened to the circle's mean width: a convex outline's mean width
// is its perimeter over pi, 2 for the unit circle, 6 / pi for the hexagon.
constexpr int kCasterSegments = 6;
constexpr float kCasterWiden = kPi / 3.0f;

struct Builder {
  Mesh& m;
  int segments = kSegments;
  float widen = 1.0f;  // scales the radii of rings and discs
  uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<uint32_t>(m.positions.size() - 1);
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    m.indices.push_back(a);
    m.indices.push_back(b);
    m.indices.push_back(c);
  }
  // A flat rectangle facing normal, centred at c, 2 * halfRight by 2 * halfUp, cut into cells.
  // "Right" is what a viewer in front of it sees as right: cross(up, -normal) in the engine's frame.
  void Patch(const Vec3& c, const Vec3& normal, const Vec3& up, float halfRight, float halfUp, int cells) {
    const Vec3 right = glm::cross(up, -normal);
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (int t = 0; t <= cells; ++t)
      for (int s = 0; s <= cells; ++s) {
        const float fs = static_cast<float>(s) / static_cast<float>(cells);
        const float ft = static_cast<float>(t) / static_cast<float>(cells);
        Vertex(c + right * ((fs * 2 - 1) * halfRight) + up * ((ft * 2 - 1) * halfUp), normal, {fs, ft});
      }
    const auto at = [&](int s, int t) { return base + static_cast<uint32_t>(t * (cells + 1) + s); };
    for (int t = 0; t < cells; ++t)
      for (int s = 0; s < cells; ++s) {
        // lower-left, lower-right, upper-right: counter-clockwise seen from the front
        Triangle(at(s, t), at(s + 1, t), at(s + 1, t + 1));
        Triangle(at(s, t), at(s + 1, t + 1), at(s, t + 1));
      }
  }
  // A grid around y: rows of rings (bottom to top), each ring segments + 1 vertices (the seam is
  // doubled for the uvs). Going round by increasing angle is "right" seen from outside.
  struct Ring {
    float radius, y;
    Vec3 normalAt0;  // the normal at angle 0; other angles turn it around y
  };
  void Lathe(const std::vector<Ring>& rings, float vMin, float vMax) {
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    const int cols = segments + 1;
    for (const Ring& r : rings)
      for (int j = 0; j <= segments; ++j) {
        const float u = static_cast<float>(j) / segments;
        const float a = u * 2.0f * kPi;
        const float c = std::cos(a), s = std::sin(a);
        const Vec3 n(r.normalAt0.x * c, r.normalAt0.y, r.normalAt0.x * s);
        Vertex({r.radius * widen * c, r.y, r.radius * widen * s}, math::SafeNormalize(n),
               {u, (r.y - vMin) / (vMax - vMin)});
      }
    const auto at = [&](size_t i, int j) { return base + static_cast<uint32_t>(i * cols + j); };
    for (size_t i = 0; i + 1 < rings.size(); ++i)
      for (int j = 0; j < segments; ++j) {
        if (rings[i].radius > 0) Triangle(at(i, j), at(i, j + 1), at(i + 1, j + 1));
        if (rings[i + 1].radius > 0) Triangle(at(i, j), at(i + 1, j + 1), at(i + 1, j));
      }
  }
  // A flat disc at height y facing up (+y) or down (-y).
  void Disc(float radius, float y, bool up) {
    const Vec3 n(0, up ? 1.0f : -1.0f, 0);
    const uint32_t center = Vertex({0, y, 0}, n, {0.5f, 0.5f});
    for (int j = 0; j <= segments; ++j) {
      const float a = static_cast<float>(j) / segments * 2.0f * kPi;
      const float c = std::cos(a), s = std::sin(a);
      Vertex({radius * widen * c, y, radius * widen * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * (up ? s : -s)});
    }
    for (int j = 0; j < segments; ++j) {
      const uint32_t a = center + 1 + static_cast<uint32_t>(j), b = a + 1;
      if (up)
        Triangle(center, a, b);
      else
        Triangle(center, b, a);
    }
  }
};

// Rings of a half sphere of radius r centred at height cy, from its pole (bottom or top) to the equator.
void HemisphereRings(std::vector<Builder::Ring>& out, float r, float cy, int steps, bool bottom) {
  for (int k = 0; k <= steps; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(steps);
    const float lat = bottom ? (-0.5f + 0.5f * t) * kPi : 0.5f * t * kPi;
    const bool pole = bottom ? k == 0 : k == steps;
    out.push_back({pole ? 0.0f : r * std::cos(lat),
                   cy + r * std::sin(lat),
                   {pole ? 0.0f : std::cos(lat), std::sin(lat), 0}});
  }
}

}  // namespace

Mesh Primitives::Build(PrimitiveShape shape, Detail detail) {
  Mesh m;
  const bool far = detail != Detail::Full, caster = detail == Detail::Caster;
  Builder b{m, caster ? kCasterSegments : far ? kFarSegments : kSegments, caster ? kCasterWiden : 1.0f};
  const int steps = !far ? kHemisphereSteps : detail == Detail::Far ? kFarHemisphereSteps : 1;
  const Vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
  switch (shape) {
    case PrimitiveShape::Box:
      b.Patch(0.5f * X, X, Y, 0.5f, 0.5f, 1);
      b.Patch(-0.5f * X, -X, Y, 0.5f, 0.5f, 1);
      b.Patch(0.5f * Z, Z, Y, 0.5f, 0.5f, 1);
      b.Patch(-0.5f * Z, -Z, Y, 0.5f, 0.5f, 1);
      b.Patch(0.5f * Y, Y, Z, 0.5f, 0.5f, 1);
      b.Patch(-0.5f * Y, -Y, -Z, 0.5f, 0.5f, 1);
      break;
    case PrimitiveShape::Sphere: {
      // a head's shadow shows the sphere's outline: its caster keeps the far rings
      const int sphereSteps = far ? kFarHemisphereSteps : kHemisphereSteps;
      std::vector<Builder::Ring> rings;
      HemisphereRings(rings, 0.5f, 0, sphereSteps, true);
      rings.pop_back();  // the equator once
      HemisphereRings(rings, 0.5f, 0, sphereSteps, false);
      b.Lathe(rings, -0.5f, 0.5f);
      break;
    }
    case PrimitiveShape::Capsule: {
      std::vector<Builder::Ring> rings;
      HemisphereRings(rings, 0.5f, -0.5f, steps, true);
      HemisphereRings(rings, 0.5f, 0.5f, steps, false);
      b.Lathe(rings, -1.0f, 1.0f);
      break;
    }
    case PrimitiveShape::Cylinder:
      b.Lathe({{0.5f, -1.0f, X}, {0.5f, 1.0f, X}}, -1.0f, 1.0f);
      b.Disc(0.5f, 1.0f, true);
      b.Disc(0.5f, -1.0f, false);
      break;
    case PrimitiveShape::Cone: {
      // the side's normal leans up by the slope: (height, radius) across the slant
      const Vec3 slant = glm::normalize(Vec3(1.0f, 0.5f, 0.0f));
      b.Lathe({{0.5f, -0.5f, slant}, {0.0f, 0.5f, slant}}, -0.5f, 0.5f);
      b.Disc(0.5f, -0.5f, false);
      break;
    }
    case PrimitiveShape::Plane:
      b.Patch(Vec3(0.0f), Y, Z, 5.0f, 5.0f, 10);
      break;
    case PrimitiveShape::Quad:
      b.Patch(Vec3(0.0f), -Z, Y, 0.5f, 0.5f, 1);
      break;
  }
  m.name = EnumNames<PrimitiveShape>::names[static_cast<size_t>(shape)];
  if (detail == Detail::Far) m.name += " far";
  if (detail == Detail::Coarse) m.name += " coarse";
  if (detail == Detail::Caster) m.name += " caster";
  m.closed = shape != PrimitiveShape::Plane && shape != PrimitiveShape::Quad;
  m.Finish();
  return m;
}

const std::shared_ptr<const Mesh>& Primitives::Get(PrimitiveShape shape) {
  static const std::array<std::shared_ptr<const Mesh>, 7> meshes = [] {
    std::array<std::shared_ptr<const Mesh>, 7> all;
    for (size_t i = 0; i < all.size(); ++i) {
      const auto shape = static_cast<PrimitiveShape>(i);
      auto mesh = std::make_shared<Mesh>(Build(shape));
      if (HasFarVersion(shape)) {
        // every version of a round shape casts the same caster, so a shape near and far is one draw
        mesh->caster = std::make_shared<const Mesh>(Build(shape, Detail::Caster));
        if (shape == PrimitiveShape::Capsule) {
          auto coarse = std::make_shared<Mesh>(Build(shape, Detail::Coarse));
          coarse->caster = mesh->caster;
          mesh->coarse = std::move(coarse);
        }
        auto far = std::make_shared<Mesh>(Build(shape, Detail::Far));
        far->coarse = mesh->coarse;
        far->caster = mesh->caster;
        mesh->far = std::move(far);
      }
      all[i] = std::move(mesh);
    }
    return all;
  }();
  return meshes[static_cast<size_t>(shape)];
}

bool Primitives::HasFarVersion(PrimitiveShape shape) {
  return shape == PrimitiveShape::Sphere || shape == PrimitiveShape::Capsule ||
         shape == PrimitiveShape::Cylinder || shape == PrimitiveShape::Cone;
}

std::optional<PrimitiveShape> Primitives::Parse(std::string_view name) {
  if (name == "cube") return PrimitiveShape::Box;
  const auto& names = EnumNames<PrimitiveShape>::names;
  for (size_t i = 0; i < names.size(); ++i)
    if (name == names[i]) return static_cast<PrimitiveShape>(i);
  return std::nullopt;
}

std::shared_ptr<const Mesh> Primitives::Find(std::string_view name) {
  const auto shape = Parse(name);
  return shape ? Get(*shape) : nullptr;
}

std::string Primitives::NameList() {
  std::string out;
  for (const char* n : EnumNames<PrimitiveShape>::names) out += std::string(out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace engine
