#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/Mesh.h"

namespace engine {

// The built-in shapes, centred on the object's origin unless said otherwise:
//   box       1 x 1 x 1; 24 vertices (flat faces); each face's uv spans 0..1
//   sphere    diameter 1 (radius 0.5); 16 segments around y, 8 rings (224 triangles)
//   capsule   height 2 tip to tip, radius 0.5, along y (a cylinder from y -0.5 to 0.5 with two caps;
//             16 segments, 256 triangles)
//   cylinder  height 2 (y -1 to 1), radius 0.5, closed by flat caps
//   cone      height 1 (base at y -0.5, apex at y 0.5), base radius 0.5, closed base
//   plane     10 x 10 in xz at y 0, facing +y, 10 x 10 cells
//   quad      1 x 1 in xy at z 0, facing -z: the front is what a camera looking along +z sees
// The round shapes (sphere, capsule, cylinder, cone) carry a far version (Mesh::far) with 8 segments and
// half the rings (a quarter of the triangles of a sphere or capsule, half of a cylinder or cone), drawn
// beyond the camera's lodDistance. The capsule's coarse version (Mesh::coarse: shadow maps, and tiny on
// screen) has one ring per cap (a cone instead of a half sphere: half the far version's triangles).
// What they cast into shadow maps (Mesh::caster) has 6 segments: three quarters of the coarse
// triangles (the far ones for the sphere, cylinder and cone).
// Uvs are unmirrored when seen from the front (u to the right, v up); the plane's v runs along +z,
// sphere, capsule, cylinder and cone wrap u once around y.
enum class PrimitiveShape { Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad };

template <>
struct EnumNames<PrimitiveShape> {
  static constexpr std::array<const char*, 7> names{"box",  "sphere", "capsule", "cylinder",
                                                    "cone", "plane",  "quad"};
};

class Primitives {
 public:
  // The shared, finished mesh of a shape (built once, never changed).
  static const std::shared_ptr<const Mesh>& Get(PrimitiveShape shape);
  // By name ("box", ...; "cube" is accepted for "box"); null for any other name.
  static std::shared_ptr<const Mesh> Find(std::string_view name);
  static std::optional<PrimitiveShape> Parse(std::string_view name);
  // "box, sphere, ..." for messages.
  static std::string NameList();
  enum class Detail { Full, Far, Coarse, Caster };
  // A fresh copy of a shape's geometry (finished) at that detail (Coarse only differs from Far for the
  // capsule; Caster is 6 segments around, the coarse rings, widened to the round shape's mean width).
  static Mesh Build(PrimitiveShape shape, Detail detail = Detail::Full);
  static bool HasFarVersion(PrimitiveShape shape);
};

}  // namespace engine
