#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/scene/Fields.h"

namespace engine {

// A range of a mesh's index list drawn with one material (material slot i draws submesh i).
struct Submesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

// Triangle geometry in the object's own space: one vertex = position, normal and uv at the same index;
// every three indices make a triangle. Front faces wind counter-clockwise when seen from the front in
// the engine's frame (x right, y up, z forward), which in numbers means
// dot(cross(b - a, c - a), normal) < 0 — the usual winding of a left-handed frame. A renderer whose
// view and projection keep that frame (no mirroring) into clip space sees fronts counter-clockwise on
// screen.
//
// assets/meshes/<name>.json: {"positions": [x, y, z, ...], "normals": [x, y, z, ...],
//   "uvs": [u, v, ...], "indices": [i0, i1, i2, ...]}; normals and uvs are optional (normals are then
// averaged from the faces, uvs are zero).
struct Mesh {
  static constexpr const char* kFolder = "meshes";

  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<uint32_t> indices;
  std::vector<Submesh> submeshes;  // at least one after Finish
  Bounds bounds;
  uint64_t id = 0;  // unique per finished mesh: a key for the renderer's uploaded buffers
  // A lower-poly version with the same submeshes, drawn instead beyond the camera's lodDistance;
  // null: this mesh at every distance.
  std::shared_ptr<const Mesh> far;
  // A version coarser still (same submeshes), drawn where the difference is below a texel or a few
  // pixels: into shadow maps, and by a camera beyond Camera::kCoarseFactor times the far version's
  // distance. Null: the far version there, or this mesh.
  std::shared_ptr<const Mesh> coarse;
  // What the shadow map draws instead (same submeshes): fewer segments than the map's texels would
  // show. Null: the coarse version, else the far one, else this mesh.
  std::shared_ptr<const Mesh> caster;
  // Every edge joins two faces (a solid): its back faces are never seen from outside, so a renderer may
  // skip one side of it even where it draws both sides of open shapes (the shadow map does).
  bool closed = false;

  size_t VertexCount() const { return positions.size(); }
  size_t TriangleCount() const { return indices.size() / 3; }

  // Fills what is missing (face-averaged normals, zero uvs, one submesh over every index), computes
  // the bounds and gives the mesh its id.
  void Finish();

  static std::shared_ptr<Mesh> Load(const std::string& name, const Json& doc, ReadContext& ctx);
};

// A mesh field: a primitive's name ("box", "sphere", "capsule", "cylinder", "cone", "plane", "quad") or
// the name of a mesh asset. In data it is that name.
struct MeshRef {
  std::string name;
  std::shared_ptr<const Mesh> mesh;

  const Mesh* Get() const { return mesh.get(); }
  explicit operator bool() const { return mesh != nullptr; }
};

template <>
struct Codec<MeshRef> {
  static std::string Name() { return "mesh name"; }
  static void Read(const Json& j, MeshRef& v, ReadContext& ctx);
  static void Copy(const MeshRef& s, MeshRef& d, CopyContext&) { d = s; }
  static Json Write(const MeshRef& v) { return v.name; }
};

}  // namespace engine
