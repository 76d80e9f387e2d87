#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/DrawOrder.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

namespace engine {

class Camera;
class Light;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;

// Collects, every frame after the after-frame hooks, what the main camera sees into a RenderFrame and
// hands it to the renderer (the window's, or the built-in NullRenderer that only counts).
//
// Mesh renderers are grouped by (mesh, submesh, material, shadow flags) into instanced batches with
// their world matrices side by side, so a thousand units of one look are one draw call. Renderers
// outside the camera's view box or culling mask are left out; beyond the camera's lodDistance (times
// the object's size) a mesh with a far version (Mesh::far) is drawn with that. Particle systems, line
// renderers and the first enabled Light follow. Collectors (AddCollector) append further draws; the interface
// canvas adds its UiDraw list that way. Overlay cameras (Camera::Overlay) get their own batches, drawn last.
class RenderSystem final : public WorldSystem {
 public:
  static constexpr SystemOrder kOrder = SystemOrder::Render;
  // Fills the view of the main camera; false when there is none this frame.
  using CameraSource = std::function<bool(World&, CameraView&)>;
  using Collector = std::function<void(World&, RenderFrame&)>;

  static RenderSystem& Of(World& world);

  RenderSystem();
  ~RenderSystem() override;

  void Render(World& world) override;

  // The renderer that draws the frames; null restores the built-in NullRenderer.
  void SetRenderer(std::shared_ptr<IRenderer> renderer);
  IRenderer& Renderer() { return renderer_ ? *renderer_ : null_; }
  // The built-in renderer's counts (it draws while no other renderer is set).
  const NullRenderer& Null() const { return null_; }

  // Multiplies the camera's lodDistance: below 1 objects switch to their far version nearer (what a
  // renderer that pays for every triangle asks for, RenderQuality::lodScale).
  void SetLodScale(float scale) { lodScale_ = scale > 0.0f ? scale : 1.0f; }
  float LodScale() const { return lodScale_; }

  // Off: frames are neither collected nor drawn (a headless run that nobody watches).
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }

  // Where the camera comes from: the source set here, else the main camera (Camera::Main); when that
  // gives none, the fixed view set with SetCameraView, else the frame has no camera.
  void SetCameraSource(CameraSource source) { cameraSource_ = std::move(source); }
  void SetCameraView(const CameraView& view) {
    fixedView_ = view;
    hasFixedView_ = true;
  }
  void ClearCameraView() { hasFixedView_ = false; }

  // Collectors run after the scene's draws, in the order added; they may append to any list of the
  // frame (the canvas appends to RenderFrame::ui). Returns an id for RemoveCollector.
  int AddCollector(Collector collector);
  void RemoveCollector(int id);

  // Builds this frame's description without drawing it (Render does both).
  const RenderFrame& Collect(World& world);
  // The frame built last.
  const RenderFrame& LastFrame() const { return frame_; }

  size_t MeshRendererCount() const { return meshes_.size(); }
  size_t ParticleSystemCount() const { return particles_.size(); }
  size_t LineRendererCount() const { return lines_.size(); }

  // Components join while active and enabled.
  void Add(MeshRenderer& r);
  void Remove(MeshRenderer& r);
  void Add(ParticleSystem& p);
  void Remove(ParticleSystem& p);
  void Add(LineRenderer& l);
  void Remove(LineRenderer& l);
  void Add(Light& l);
  void Remove(Light& l);

 private:
  template <class T>
  void Join(std::vector<T*>& list, T& c);
  template <class T>
  static void Leave(std::vector<T*>& list, T& c);
  // Appends the visible batches to out; opaque gets the number of opaque ones among them.
  void CollectMeshes(const std::array<Vec4, 6>* planes, uint32_t mask, const Vec3& eye, float lodDistance,
                     std::vector<MeshBatch>& out, uint32_t& opaque);
  void CollectOverlays(World& world);
  void CollectParticles(uint32_t mask);
  void CollectLines(uint32_t mask);

  std::vector<MeshRenderer*> meshes_;
  std::vector<ParticleSystem*> particles_;
  std::vector<LineRenderer*> lines_;
  std::vector<Light*> lights_;
  DrawOrder order_;
  // by item: the renderer's world pose, copied while collecting (the sorted gather then reads one
  // array instead of thousands of scattered transforms)
  std::vector<Mat4> itemWorlds_;
  std::vector<const Camera*> overlayCameras_;
  std::vector<std::pair<int, Collector>> collectors_;
  int nextCollector_ = 1;

  RenderFrame frame_;
  NullRenderer null_;
  std::shared_ptr<IRenderer> renderer_;
  CameraSource cameraSource_;
  CameraView fixedView_;
  bool hasFixedView_ = false;
  bool enabled_ = true;
  float lodScale_ = 1.0f;
};

}  // namespace engine
