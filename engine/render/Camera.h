#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/render/RenderFrame.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class World;

// What a camera clears before it draws.
enum class CameraClearFlags {
  SolidColor,  // colour and depth
  DepthOnly,   // keeps what cameras of lower depth drew
  Nothing,
};

template <class E>
struct EnumNames;
template <>
struct EnumNames<CameraClearFlags> {
  static constexpr std::array<const char*, 3> names{"SolidColor", "DepthOnly", "Nothing"};
};

// A view into the world. The camera looks along its object's +z with +y up and +x to the right; it
// draws into its viewport (the whole screen unless set), whose shape gives its aspect ratio. Screen points
// are pixels with the origin at the lower-left corner; their z is the distance along the camera's forward
// axis.
//
// Matrices for the renderer: View() maps world to camera space (x right, y up, z forward; the object's
// scale is ignored) and Projection() maps camera space to OpenGL clip space (x, y, z in -w..w, z = -w at
// the near plane).
class Camera final : public Behaviour {
 public:
  // The first camera, in the order they were enabled, that is active and enabled and whose object has
  // the tag "MainCamera"; null when there is none.
  static Camera* Main(World& world);
  // Every active and enabled camera, in the order they were enabled (draw order comes from Depth()).
  static const std::vector<Camera*>& All(World& world);

  bool Orthographic() const { return orthographic_; }
  void SetOrthographic(bool v) { orthographic_ = v; }
  // Vertical field of view in degrees (perspective).
  float FieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  // Half the vertical extent of the view in world units (orthographic).
  float OrthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size) { orthographicSize_ = size; }
  float NearClipPlane() const { return near_; }
  void SetNearClipPlane(float d) { near_ = d; }
  float FarClipPlane() const { return far_; }
  void SetFarClipPlane(float d) { far_ = d; }
  // Cameras draw from low depth to high.
  float Depth() const { return depth_; }
  void SetDepth(float d) { depth_ = d; }
  const Color& BackgroundColor() const { return clearColor_; }
  void SetBackgroundColor(const Color& c) { clearColor_ = c; }
  CameraClearFlags ClearFlags() const { return clearFlags_; }
  void SetClearFlags(CameraClearFlags f) { clearFlags_ = f; }
  // Layers drawn: bit n = layer n.
  uint32_t CullingMask() const { return cullingMask_; }
  void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }
  // Where meshes switch to their far version (Mesh::far) when they have one: the distance from the
  // camera (metres, to the bounds' centre) for an object 1 m across (its bounds' diagonal); larger
  // objects switch farther and smaller ones nearer, in proportion. 0: always the full mesh. At
  // kCoarseFactor times that distance they switch on to their coarse version (Mesh::coarse), if any.
  static constexpr float kCoarseFactor = 3.0f;
  float LodDistance() const { return lodDistance_; }
  void SetLodDistance(float metres) { lodDistance_ = metres; }

  // Drawn after the interface, over it, inside the viewport (a unit shown on a screen); such a camera is
  // never the main one's view and clears only the depth inside its viewport.
  bool Overlay() const { return overlay_; }
  void SetOverlay(bool v) { overlay_ = v; }
  // The part of the screen the camera draws into: x, y, width, height as shares of the screen (0..1).
  const Vec4& Viewport() const { return viewport_; }
  void SetViewport(const Vec4& v) { viewport_ = v; }
  // The viewport in screen pixels: x, y of its lower-left corner, width, height.
  Vec4 PixelRect() const;

  // Width / height of the viewport.
  float Aspect() const;
  // Width and height of the viewport in pixels.
  Vec2 PixelSize() const;

  Mat4 View() const;
  Mat4 Projection() const;
  // The view of this frame for the renderer.
  void FillView(CameraView& out) const;

  // x, y in pixels (origin lower-left), z = distance in front of the camera along its forward axis
  // (negative behind it).
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // The world point at screen pixel (x, y) and distance z along the camera's forward axis.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  // Viewport points are 0..1 across the screen instead of pixels.
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  // The ray from the near plane through a screen pixel (parallel to the forward axis when orthographic).
  Ray ScreenPointToRay(const Vec2& screen) const;

  template <class F>
  static void Describe(F& f) {
    f.Field("orthographic", &Camera::orthographic_);
    f.Field("fieldOfView", &Camera::fieldOfView_);
    f.Field("orthographicSize", &Camera::orthographicSize_);
    f.Field("nearClipPlane", &Camera::near_);
    f.Field("farClipPlane", &Camera::far_);
    f.Field("depth", &Camera::depth_);
    f.Field("clearFlags", &Camera::clearFlags_);
    f.Field("backgroundColor", &Camera::clearColor_);
    f.Field("cullingMask", &Camera::cullingMask_);
    f.Field("lodDistance", &Camera::lodDistance_);
    f.Field("overlay", &Camera::overlay_);
  }

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;

 private:
  // Camera-space point of a viewport point (0..1) at depth z.
  Vec3 ViewportToCamera(const Vec3& viewport) const;

  bool orthographic_ = false;
  float fieldOfView_ = 60.0f;
  float orthographicSize_ = 5.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  float depth_ = 0.0f;
  CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
  Color clearColor_{0.19f, 0.30f, 0.47f, 1.0f};
  uint32_t cullingMask_ = 0xFFFFFFFFu;
  float lodDistance_ = 0.0f;
  bool overlay_ = false;
  Vec4 viewport_{0.0f, 0.0f, 1.0f, 1.0f};
  World* registeredIn_ = nullptr;
};

}  // namespace engine
