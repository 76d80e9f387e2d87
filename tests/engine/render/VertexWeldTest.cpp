#include "engine/render/VertexWeld.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/render/Primitives.h"

using namespace engine;

namespace {

// The welded vertex an index points at, as the floats of the original vertex's streams.
std::vector<float> Welded(const WeldedVertices& w, VertexStreams streams, size_t index) {
  const size_t per = WeldedVertices::FloatsPerVertex(streams);
  const auto at = w.floats.begin() + static_cast<std::ptrdiff_t>(w.indices[index] * per);
  return {at, at + static_cast<std::ptrdiff_t>(per)};
}

std::vector<float> Original(const Mesh& m, VertexStreams streams, size_t index) {
  const uint32_t i = m.indices[index];
  const Vec3 p = m.positions[i], n = m.normals[i];
  const Vec2 uv = m.uvs[i];
  const std::vector<float> all = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y};
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(WeldedVertices::FloatsPerVertex(streams))};
}

TEST(VertexWeld, EveryTriangleKeepsItsCornersAndOnlyAlikeVerticesMerge) {
  struct Case {
    PrimitiveShape shape;
    Primitives::Detail detail;
    VertexStreams streams;
    size_t vertices;  // after welding; 0: fewer than the mesh has
  };
  using D = Primitives::Detail;
  using S = VertexStreams;
  const Case cases[] = {
      {PrimitiveShape::Box, D::Full, S::PositionNormalUv, 24},  // every corner differs in normal
      {PrimitiveShape::Box, D::Full, S::PositionNormal, 24},
      {PrimitiveShape::Box, D::Full, S::Position, 8},  // the cube's corners
      // 8 around, 5 rings, the seam doubled: without uvs the poles' rings and the seam's vertices that are
      // alike to the last bit merge
      {PrimitiveShape::Sphere, D::Far, S::PositionNormalUv, 45},
      {PrimitiveShape::Sphere, D::Far, S::PositionNormal, 0},
      {PrimitiveShape::Sphere, D::Far, S::Position, 0},
      {PrimitiveShape::Plane, D::Full, S::Position, 121},  // nothing alike
  };
  for (const Case& c : cases) {
    const Mesh m = Primitives::Build(c.shape, c.detail);
    SCOPED_TRACE(m.name);
    const WeldedVertices w = WeldVertices(m, c.streams);
    if (c.vertices > 0)
      EXPECT_EQ(w.VertexCount(c.streams), c.vertices);
    else
      EXPECT_LT(w.VertexCount(c.streams), m.VertexCount());
    ASSERT_EQ(w.indices.size(), m.indices.size());
    // no two welded vertices alike
    std::set<std::vector<float>> distinct;
    for (size_t v = 0; v < w.VertexCount(c.streams); ++v) {
      const size_t per = WeldedVertices::FloatsPerVertex(c.streams);
      distinct.insert({w.floats.begin() + static_cast<std::ptrdiff_t>(v * per),
                       w.floats.begin() + static_cast<std::ptrdiff_t>((v + 1) * per)});
    }
    EXPECT_EQ(distinct.size(), w.VertexCount(c.streams));
    for (size_t i = 0; i < m.indices.size(); ++i)
      ASSERT_EQ(Welded(w, c.streams, i), Original(m, c.streams, i)) << "index " << i;
  }
}

TEST(VertexWeld, MissingNormalsAndUvsReadAsUpAndZero) {
  Mesh m;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
  m.indices = {0, 1, 2, 3, 2, 1};
  const WeldedVertices w = WeldVertices(m, VertexStreams::PositionNormalUv);
  EXPECT_EQ(w.VertexCount(VertexStreams::PositionNormalUv), 3u);
  EXPECT_EQ(w.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 1}));
  EXPECT_EQ(std::vector<float>(w.floats.begin(), w.floats.begin() + 8),
            (std::vector<float>{0, 0, 0, 0, 1, 0, 0, 0}));
}

}  // namespace
