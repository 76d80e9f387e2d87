#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Material;
struct Mesh;

// What the camera sees from: filled by the camera code each frame (see RenderSystem::SetCameraSource).
struct CameraView {
  Mat4 view{1.0f};        // world to camera space
  Mat4 projection{1.0f};  // camera to clip space (-w..w on every axis is inside)
  Vec3 position{0.0f};    // world position (transparent draws sort by distance to it)
  Color clear{0.19f, 0.30f, 0.47f, 1.0f};
  uint32_t cullingMask = 0xFFFFFFFFu;  // layers drawn: bit n = layer n
  float lodDistance = 0.0f;            // see Camera::LodDistance; 0: never the far versions
};

struct DirectionalLightView {
  bool fromScene = false;  // false: no Light component is enabled; the values are the defaults
  Vec3 direction = glm::normalize(Vec3(0.3f, -1.0f, 0.45f));  // the way the light travels (unit)
  Color color = Color::White();
  float intensity = 1.0f;
  bool shadows = false;
};

// Every instance of one mesh's submesh with one material: one instanced draw call.
struct MeshBatch {
  const Mesh* mesh = nullptr;
  uint32_t submesh = 0;
  const Material* material = nullptr;
  bool castShadows = true;
  bool receiveShadows = true;
  uint32_t firstInstance = 0;  // range of RenderFrame::instances
  uint32_t instanceCount = 0;
};

// One particle as a camera-facing square, in world space.
struct ParticleBillboard {
  Vec3 position{0.0f};
  float size = 1.0f;  // edge length in world units
  Color color;
};

struct ParticleBatch {
  const Material* material = nullptr;  // its colour multiplies each particle's colour
  uint32_t first = 0;                  // range of RenderFrame::particles
  uint32_t count = 0;
};

// A polyline drawn as a camera-facing strip of the given width, in world space.
struct LineDraw {
  const Material* material = nullptr;
  Color color;
  float width = 0.1f;
  bool loop = false;        // closes back to the first point
  uint32_t firstPoint = 0;  // range of RenderFrame::linePoints
  uint32_t pointCount = 0;
};

// One element of the interface canvas, drawn over the scene in list order (back to front), in screen
// pixels with the origin at the lower-left corner. The canvas code appends these from a collector
// (RenderSystem::AddCollector). The string views point into the components and are valid while the
// frame is being drawn.
struct UiDraw {
  enum class Kind { Quad, Text };
  enum class Fill { None, Horizontal, Vertical, Radial360 };
  Kind kind = Kind::Quad;
  // lower-left, lower-right, upper-right, upper-left after scale and rotation
  std::array<Vec2, 4> corners{};
  Color color;
  // quads
  std::string_view sprite;  // a sprite of assets/sprites/; empty: plain colour
  Vec2 uvMin{0.0f}, uvMax{1.0f};
  Fill fill = Fill::None;
  float fillAmount = 1.0f;  // 0..1 of the quad shown, from the left, bottom or the top going clockwise
  // texts
  std::string_view text;
  std::string_view font;   // empty: the default font
  float fontSize = 32.0f;  // pixels
  int alignX = 1;          // 0 left, 1 centre, 2 right inside the corners' rectangle
  int alignY = 1;          // 0 bottom, 1 middle, 2 top
  // clipping rectangle (screen pixels); inactive unless clip is set
  bool clip = false;
  Vec2 clipMin{0.0f}, clipMax{0.0f};
};

// A camera drawn over the interface inside its own rectangle of the screen: the depth is cleared there,
// then its mesh batches are drawn (no shadows, no particles or lines).
struct OverlayView {
  CameraView camera;
  Vec2 viewportMin{0.0f};   // lower-left corner, screen pixels
  Vec2 viewportSize{0.0f};  // pixels
  uint32_t firstBatch = 0;  // range of RenderFrame::overlayBatches
  uint32_t batchCount = 0;
  uint32_t opaqueCount = 0;  // the range's first opaqueCount batches are opaque
};

// Everything one frame draws, rebuilt by RenderSystem every frame (the vectors keep their capacity).
// Order of drawing: opaque mesh batches, transparent mesh batches (far to near), particles, lines, then
// the interface, then the overlay cameras in the order of their depth. The pointers are valid while
// IRenderer::Draw runs.
struct RenderFrame {
  int64_t frameNumber = 0;
  Vec2 screenSize{720.0f, 1280.0f};
  bool hasCamera = false;  // false: no camera this frame (nothing is culled; a window just clears)
  CameraView camera;
  DirectionalLightView light;
  Color ambient{0.4f, 0.4f, 0.4f, 1.0f};

  std::vector<MeshBatch> meshBatches;  // opaque batches first
  uint32_t opaqueBatchCount = 0;       // meshBatches[0, opaqueBatchCount) are opaque
  std::vector<Mat4> instances;         // world matrices of every batch's instances, contiguous
  std::vector<ParticleBatch> particleBatches;
  std::vector<ParticleBillboard> particles;
  std::vector<LineDraw> lines;
  std::vector<Vec3> linePoints;
  std::vector<UiDraw> ui;
  std::vector<OverlayView> overlays;
  std::vector<MeshBatch> overlayBatches;  // their instances are in `instances` too
  // The overlay cameras draw after ui[0, overlaysAfterUi); the later interface draws (a full-screen ad,
  // developer windows) go over them. The canvas sets it after its own draws.
  size_t overlaysAfterUi = static_cast<size_t>(-1);

  void Clear() {
    meshBatches.clear();
    opaqueBatchCount = 0;
    instances.clear();
    particleBatches.clear();
    particles.clear();
    lines.clear();
    linePoints.clear();
    ui.clear();
    overlays.clear();
    overlayBatches.clear();
    overlaysAfterUi = static_cast<size_t>(-1);
    hasCamera = false;
    camera = {};
    light = {};
    ambient = {0.4f, 0.4f, 0.4f, 1.0f};
  }
};

}  // namespace engine
