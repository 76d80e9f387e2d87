#include "engine/render/DrawOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

using namespace engine;

namespace {

// A frame's worth of meshes and materials to draw items from: materials that differ in lit, in texture
// name, or only in address (same lit and texture), meshes with ids out of their creation order.
struct Palette {
  std::vector<std::unique_ptr<Mesh>> meshes;
  std::vector<std::unique_ptr<Material>> materials;

  Palette(int meshCount, int materialCount, std::mt19937& random) {
    for (int i = 0; i < meshCount; ++i) {
      meshes.push_back(std::make_unique<Mesh>());
      meshes.back()->id = 1000 - static_cast<uint64_t>(i) * 7;
    }
    const std::string textures[] = {"", "", "stripes", "coin", "Coin", "stripes2"};
    for (int i = 0; i < materialCount; ++i) {
      materials.push_back(std::make_unique<Material>());
      materials.back()->lit = random() % 3 != 0;
      materials.back()->texture = textures[random() % std::size(textures)];
      materials.back()->transparent = random() % 5 == 0;
    }
  }

  DrawOrder::Item Draw(std::mt19937& random, uint32_t submeshes = 3) const {
    const Material* m = materials[random() % materials.size()].get();
    // few distinct depths, so that equal ones meet (0 among them)
    const float depth = m->transparent ? static_cast<float>(random() % 6) * 2.5f : 0.0f;
    return {meshes[random() % meshes.size()].get(),
            m,
            static_cast<uint32_t>(random() % submeshes),
            depth,
            m->transparent,
            random() % 4 != 0,
            random() % 3 != 0};
  }
};

std::vector<uint32_t> ReferenceOrder(const std::vector<DrawOrder::Item>& items) {
  std::vector<uint32_t> order(items.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return DrawOrder::Before(items[a], a, items[b], b); });
  return order;
}

}  // namespace

TEST(DrawOrder, SortsExactlyAsTheItemOrder) {
  struct Case {
    const char* name;
    int meshes, materials, items;
    uint32_t submeshes;
  } cases[] = {
      {"empty", 3, 4, 0, 1},
      {"one item", 3, 4, 1, 1},
      {"a crowd of few materials", 6, 8, 3000, 3},
      {"more materials than the first table holds", 12, 300, 5000, 4},
      {"submeshes beyond what a key holds", 4, 6, 500, 70000},
  };
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      std::mt19937 random(seed);
      const Palette palette(c.meshes, c.materials, random);
      DrawOrder order;
      // two frames in a row: what the first left behind must not leak into the second
      for (int frame = 0; frame < 2; ++frame) {
        order.Clear();
        std::vector<DrawOrder::Item> items;
        for (int i = 0; i < c.items; ++i) {
          items.push_back(palette.Draw(random, c.submeshes));
          order.Add(items.back());
        }
        ASSERT_EQ(order.Size(), items.size());
        EXPECT_EQ(order.Sort(), ReferenceOrder(items)) << c.name << ", seed " << seed << ", frame " << frame;
      }
    }
  }
}

TEST(DrawOrder, OpaqueFirstThenTransparentFarToNear) {
  Mesh a, b;
  a.id = 2;
  b.id = 1;
  Material solid, glass;
  glass.transparent = true;
  DrawOrder order;
  order.Clear();
  order.Add({&a, &glass, 0, 4.0f, true, true, true});   // 0: near glass
  order.Add({&a, &solid, 0, 0.0f, false, true, true});  // 1
  order.Add({&b, &glass, 0, 9.0f, true, true, true});   // 2: far glass
  order.Add({&b, &solid, 0, 0.0f, false, true, true});  // 3: lower mesh id than 1
  order.Add({&a, &glass, 0, 9.0f, true, true, true});   // 4: as far as 2, higher mesh id
  EXPECT_EQ(order.Sort(), (std::vector<uint32_t>{3, 1, 2, 4, 0}));
}
