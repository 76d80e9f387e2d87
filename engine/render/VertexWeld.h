#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

// Which of a mesh's vertex attributes a pass reads.
enum class VertexStreams : uint8_t {
  PositionNormalUv,  // 8 floats a vertex
  PositionNormal,    // 6: untextured shading
  Position,          // 3: depth only
};

// A mesh's vertices as interleaved floats holding only the given streams, with the vertices that are
// then alike (bit for bit) merged into one, and its index list pointing at them: the same triangles in
// the same order and winding, so every submesh's range of indices still holds. A software rasteriser
// shades every distinct vertex an instance's draw names, and the primitives repeat a vertex wherever
// the uvs or normals part (the seam of a round shape, its poles, a box's corners): the depth pass of a
// box shades 8 vertices instead of 24.
struct WeldedVertices {
  std::vector<float> floats;      // FloatsPerVertex(streams) a vertex
  std::vector<uint32_t> indices;  // as many as the mesh's
  size_t VertexCount(VertexStreams streams) const { return floats.size() / FloatsPerVertex(streams); }
  static constexpr size_t FloatsPerVertex(VertexStreams streams) {
    return streams == VertexStreams::PositionNormalUv ? 8 : streams == VertexStreams::PositionNormal ? 6 : 3;
  }
};

// Missing normals read (0, 1, 0) and missing uvs (0, 0).
WeldedVertices WeldVertices(const Mesh& mesh, VertexStreams streams);

}  // namespace engine
