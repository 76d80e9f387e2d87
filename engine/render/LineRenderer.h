#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class RenderSystem;

// A polyline through its points, drawn as a camera-facing strip (an aim line, a rope). Points are in
// world space, or in the object's space when useWorldSpace is false. Fewer than two points draw nothing.
// Data: {"type": "LineRenderer", "positions": [[0, 0, 0], [0, 0, 5]], "width": 0.1, "color": "#ffffff",
//        "material": "Line", "useWorldSpace": true, "loop": false}
class LineRenderer : public Behaviour {
 public:
  std::vector<Vec3> positions;
  float width = 0.1f;
  Color color = Color::White();
  AssetRef<Material> material;
  bool useWorldSpace = true;
  bool loop = false;

  template <class F>
  static void Describe(F& f) {
    f.Field("positions", &LineRenderer::positions);
    f.Field("width", &LineRenderer::width);
    f.Field("color", &LineRenderer::color);
    f.Field("material", &LineRenderer::material);
    f.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    f.Field("loop", &LineRenderer::loop);
  }

  ~LineRenderer() override;

  int PositionCount() const { return static_cast<int>(positions.size()); }
  // New points start at the origin; a negative count is taken as 0.
  void SetPositionCount(int count);
  // Out-of-range indices are ignored (and read as the origin).
  void SetPosition(int index, const Vec3& p);
  Vec3 GetPosition(int index) const;
  void SetPositions(std::span<const Vec3> points) { positions.assign(points.begin(), points.end()); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  RenderSystem* system_ = nullptr;
  size_t slot_ = static_cast<size_t>(-1);
};

}  // namespace engine
