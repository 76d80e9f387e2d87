#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

#include "engine/render/Primitives.h"
#include "engine/scene/Assets.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

struct ShapeCase {
  PrimitiveShape shape;
  Vec3 size;  // extent of the bounds
  friend void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << EnumNames<PrimitiveShape>::names[static_cast<size_t>(c.shape)];
  }
};

class PrimitivesTest : public testing::TestWithParam<ShapeCase> {};

// width: how far the extent across y (x and z) may stray from the shape's
void ExpectSoundGeometry(const Mesh& m, const ShapeCase& c, float width = 1e-4f) {
  SCOPED_TRACE(m.name);
  ASSERT_GT(m.TriangleCount(), 0u);
  ASSERT_EQ(m.indices.size() % 3, 0u);
  ASSERT_EQ(m.normals.size(), m.positions.size());
  ASSERT_EQ(m.uvs.size(), m.positions.size());
  ASSERT_EQ(m.submeshes.size(), 1u);
  EXPECT_EQ(m.submeshes[0].indexCount, m.indices.size());
  EXPECT_NE(m.id, 0u);
  for (int axis = 0; axis < 3; ++axis)
    EXPECT_NEAR(m.bounds.Size()[axis], c.size[axis], axis == 1 ? 1e-4f : width * c.size[axis]) << axis;
  EXPECT_NEAR(glm::length(m.bounds.Center()), 0.0f, 1e-4f);

  for (size_t v = 0; v < m.positions.size(); ++v) {
    EXPECT_NEAR(glm::length(m.normals[v]), 1.0f, 1e-4f) << "vertex " << v;
    // every shape is convex around its centre (flat ones lie through it)
    EXPECT_GE(glm::dot(m.normals[v], m.positions[v]), -1e-4f) << "vertex " << v << " normal points inwards";
    EXPECT_GE(m.uvs[v].x, -1e-4f);
    EXPECT_LE(m.uvs[v].x, 1 + 1e-4f);
  }
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const uint32_t ia = m.indices[t], ib = m.indices[t + 1], ic = m.indices[t + 2];
    ASSERT_LT(std::max({ia, ib, ic}), m.positions.size());
    const Vec3 cross = glm::cross(m.positions[ib] - m.positions[ia], m.positions[ic] - m.positions[ia]);
    ASSERT_GT(glm::length(cross), 1e-7f) << "degenerate triangle " << t / 3;
    const Vec3 n = m.normals[ia] + m.normals[ib] + m.normals[ic];
    // front faces: counter-clockwise seen from the front in the engine's frame = cross against the normal
    EXPECT_LT(glm::dot(cross, n), 0.0f) << "triangle " << t / 3 << " winds the wrong way";
  }
  // closed: every edge (by position) runs once each way, so no back face shows from outside
  std::map<std::array<long, 6>, int> edges;
  const auto key = [&](uint32_t a, uint32_t b) {
    std::array<long, 6> k{};
    for (int i = 0; i < 3; ++i) {
      k[static_cast<size_t>(i)] = std::lround(m.positions[a][i] * 1e4f);
      k[static_cast<size_t>(i + 3)] = std::lround(m.positions[b][i] * 1e4f);
    }
    return k;
  };
  for (size_t t = 0; t < m.indices.size(); t += 3)
    for (int e = 0; e < 3; ++e) ++edges[key(m.indices[t + e], m.indices[t + (e + 1) % 3])];
  bool everyEdgeTwice = true;
  for (const auto& [k, count] : edges) {
    const std::array<long, 6> back{k[3], k[4], k[5], k[0], k[1], k[2]};
    const auto it = edges.find(back);
    everyEdgeTwice = everyEdgeTwice && count == 1 && it != edges.end() && it->second == 1;
  }
  EXPECT_EQ(m.closed, everyEdgeTwice);
  EXPECT_EQ(m.closed, c.shape != PrimitiveShape::Plane && c.shape != PrimitiveShape::Quad);
}

TEST_P(PrimitivesTest, GeometryIsConsistentAndFacesOutwards) {
  const ShapeCase c = GetParam();
  const Mesh& m = *Primitives::Get(c.shape);
  ExpectSoundGeometry(m, c);
  // the round shapes have a far version of the same size with at most half the triangles
  ASSERT_EQ(m.far != nullptr, Primitives::HasFarVersion(c.shape));
  if (m.far) {
    ExpectSoundGeometry(*m.far, c);
    EXPECT_NE(m.far->id, m.id);
    EXPECT_LE(m.far->TriangleCount() * 2, m.TriangleCount());
    EXPECT_EQ(m.far->far, nullptr);
  }
  // the capsule's coarse version: sound, half the far version's triangles, the same for near and far
  ASSERT_EQ(m.coarse != nullptr, c.shape == PrimitiveShape::Capsule);
  if (m.coarse) {
    ExpectSoundGeometry(*m.coarse, c);
    EXPECT_LE(m.coarse->TriangleCount() * 2, m.far->TriangleCount());
    EXPECT_EQ(m.far->coarse, m.coarse);
  }
  // the round shapes cast one version into shadow maps from near, far and coarse: a hexagon, widened
  // to the circle's mean width (its corners 5% out, its flats 9% in), three quarters of the triangles
  ASSERT_EQ(m.caster != nullptr, Primitives::HasFarVersion(c.shape));
  if (m.caster) {
    ExpectSoundGeometry(*m.caster, c, 0.1f);
    EXPECT_NEAR(m.caster->bounds.Size().x, c.size.x * 2.0f * kPi / 6.0f, 1e-4f);
    EXPECT_EQ(m.caster->TriangleCount() * 4, (m.coarse ? m.coarse : m.far)->TriangleCount() * 3);
    EXPECT_EQ(m.far->caster, m.caster);
    EXPECT_EQ(m.coarse ? m.coarse->caster : m.caster, m.caster);
    EXPECT_EQ(m.caster->caster, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitivesTest,
    testing::Values(ShapeCase{PrimitiveShape::Box, {1, 1, 1}}, ShapeCase{PrimitiveShape::Sphere, {1, 1, 1}},
                    ShapeCase{PrimitiveShape::Capsule, {1, 2, 1}},
                    ShapeCase{PrimitiveShape::Cylinder, {1, 2, 1}},
                    ShapeCase{PrimitiveShape::Cone, {1, 1, 1}}, ShapeCase{PrimitiveShape::Plane, {10, 0, 10}},
                    ShapeCase{PrimitiveShape::Quad, {1, 1, 0}}),
    [](const auto& info) {
      return std::string(EnumNames<PrimitiveShape>::names[static_cast<size_t>(info.param.shape)]);
    });

TEST(PrimitivesNames, FlatShapesFaceTheirSidesAndNamesResolve) {
  EXPECT_EQ(Primitives::Get(PrimitiveShape::Quad)->normals[0], Vec3(0, 0, -1));
  EXPECT_EQ(Primitives::Get(PrimitiveShape::Plane)->normals[0], Vec3(0, 1, 0));
  EXPECT_EQ(Primitives::Find("cube"), Primitives::Get(PrimitiveShape::Box));
  EXPECT_EQ(Primitives::Find("capsule"), Primitives::Get(PrimitiveShape::Capsule));
  EXPECT_EQ(Primitives::Find("Capsule"), nullptr);
}

TEST(MeshAsset, LoadsWithFaceNormalsAndReportsBadIndices) {
  test_support::TempDir dir;
  // one triangle seen from -z, wound counter-clockwise: its normal faces -z
  dir.Write("meshes/Tri.json", R"({"positions": [0, 0, 0, 1, 0, 0, 0, 1, 0], "indices": [0, 1, 2]})");
  dir.Write("meshes/Bad.json", R"({"positions": [0, 0, 0, 1, 0, 0, 0, 1, 0], "indices": [0, 1, 3]})");
  Assets assets(dir.path());
  std::vector<DataError> errors;
  auto tri = assets.Get<Mesh>("Tri", &errors);
  ASSERT_NE(tri, nullptr);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(tri->normals[1], Vec3(0, 0, -1));
  EXPECT_EQ(tri->bounds.Size(), Vec3(1, 1, 0));

  EXPECT_EQ(assets.Get<Mesh>("Bad", &errors), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].file.find("Bad.json"), std::string::npos);
  EXPECT_EQ(errors[0].path, "$.indices[2]");
}

}  // namespace
