#include "engine/render/VertexWeld.h"

#include <array>
#include <cstring>
#include <unordered_map>

namespace engine {

namespace {

// The bits of one vertex's floats (only the first `count` are used).
struct VertexKey {
  std::array<uint32_t, 8> bits{};
  bool operator==(const VertexKey&) const = default;
};

struct VertexKeyHash {
  size_t operator()(const VertexKey& k) const {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t b : k.bits) h = (h ^ b) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};

}  // namespace

WeldedVertices WeldVertices(const Mesh& mesh, VertexStreams streams) {
  const size_t per = WeldedVertices::FloatsPerVertex(streams);
  WeldedVertices out;
  out.indices.reserve(mesh.indices.size());
  // each of the mesh's vertices becomes the first alike one's index in the output
  std::vector<uint32_t> remap(mesh.positions.size());
  std::unordered_map<VertexKey, uint32_t, VertexKeyHash> seen;
  seen.reserve(mesh.positions.size());
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    const Vec3& p = mesh.positions[i];
    const Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0);
    const Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0.0f);
    std::array<float, 8> v = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y};
    for (float& f : v) f += 0.0f;  // -0 and 0 are alike (they shade the same)
    VertexKey key;
    std::memcpy(key.bits.data(), v.data(), per * sizeof(float));
    const auto [it, fresh] = seen.try_emplace(key, static_cast<uint32_t>(out.floats.size() / per));
    if (fresh) out.floats.insert(out.floats.end(), v.begin(), v.begin() + static_cast<std::ptrdiff_t>(per));
    remap[i] = it->second;
  }
  for (uint32_t index : mesh.indices) out.indices.push_back(index < remap.size() ? remap[index] : 0);
  return out;
}

}  // namespace engine
