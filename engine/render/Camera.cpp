/*
 * Keeps a per-world list of enabled cameras and converts points between world, viewport and screen
 * space. Enabling a camera enters it in the list that All and Main read; disabling or destroying
 * it takes it out. The conversions work through camera space, scaling by the half extents of the
 * view at the point's depth, and PixelRect supplies the pixel side and the aspect ratio.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

// The enabled cameras of one world, in the order they were enabled.
class CameraRegistry final : public WorldSystem {
 public:
  static constexpr SystemOrder kOrder = SystemOrder::Cameras;
  // Creates the registry on first use, so a world without cameras yields an empty list.
  static CameraRegistry& Of(World& world) {
    if (auto* r = world.GetSystem<CameraRegistry>()) return *r;
    return world.AddSystem<CameraRegistry>();
  }
  std::vector<Camera*> cameras;
};

}  // namespace

Camera* Camera::Main(World& world) {
  for (Camera* c : All(world))
    if (c->GetGameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

// This is the live list, not a copy: enabling or disabling a camera while looping over it
// invalidates the loop's iterators.
const std::vector<Camera*>& Camera::All(World& world) {
  return CameraRegistry::Of(world).cameras;
}

void Camera::OnEnable() {
  World& world = GetWorld();
  auto& list = CameraRegistry::Of(world).cameras;
  // The search keeps a camera from being listed twice when it is enabled again without a disable
  // between.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  registeredIn_ = &world;
}

void Camera::OnDisable() {
  if (!registeredIn_) return;
  // Looks the registry up with GetSystem, since Of would add a new one just to remove from it.
  // Clearing registeredIn_ makes the destructor's later call do nothing.
  if (auto* r = registeredIn_->GetSystem<CameraRegistry>()) std::erase(r->cameras, this);
  registeredIn_ = nullptr;
}

Camera::~Camera() {
  OnDisable();
}

Vec4 Camera::PixelRect() const {
  const Vec2 s = GetWorld().Input().screenSize;
  // At least one pixel each way, so that Aspect and the screen conversions never divide by zero.
  return {viewport_.x * s.x, viewport_.y * s.y, std::max(viewport_.z * s.x, 1.0f),
          std::max(viewport_.w * s.y, 1.0f)};
}

Vec2 Camera::PixelSize() const {
  const Vec4 r = PixelRect();
  return {r.z, r.w};
}

float Camera::Aspect() const {
  const Vec2 s = PixelSize();
  return s.x / s.y;
}

Mat4 Camera::View() const {
  const Transform& t = GetTransform();
  const Mat4 world = glm::translate(Mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
  return glm::inverse(world);
}

Mat4 Camera::Projection() const {
  const float aspect = Aspect();
  if (orthographic_) {
    const float h = orthographicSize_;
    const float w = h * aspect;
    return glm::orthoLH_NO(-w, w, -h, h, near_, far_);
  }
  return glm::perspectiveLH_NO(fieldOfView_ * kDeg2Rad, aspect, near_, far_);
}

void Camera::FillView(CameraView& out) const {
  out.view = View();
  out.projection = Projection();
  out.position = GetTransform().Position();
  out.clear = clearColor_;
  out.cullingMask = cullingMask_;
  out.lodDistance = lodDistance_;
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Transform& t = GetTransform();
  const Vec3 c = glm::inverse(t.Rotation()) * (world - t.Position());
  const float aspect = Aspect();
  float halfH;
  if (orthographic_) {
    halfH = orthographicSize_;
  } else {
    // points on the camera plane have no screen position; keep them finite
    const float depth = std::fabs(c.z) < 1e-6f ? 1e-6f : c.z;
    // Depth keeps its sign, so points behind the camera come out mirrored. At 60 degrees and depth
    // 10, halfH is about 5.77, and a point 2.89 up lands at viewport y 0.75.
    halfH = std::tan(fieldOfView_ * 0.5f * kDeg2Rad) * depth;
  }
  const float halfW = halfH * aspect;
  return {0.5f + 0.5f * c.x / halfW, 0.5f + 0.5f * c.y / halfH, c.z};
}

Vec3 Camera::ViewportToCamera(const Vec3& v) const {
  const float aspect = Aspect();
  const float halfH = orthographic_ ? orthographicSize_ : std::tan(fieldOfView_ * 0.5f * kDeg2Rad) * v.z;
  const float halfW = halfH * aspect;
  return {(v.x * 2.0f - 1.0f) * halfW, (v.y * 2.0f - 1.0f) * halfH, v.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
  const Transform& t = GetTransform();
  return t.Position() + t.Rotation() * ViewportToCamera(viewport);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec3 v = WorldToViewportPoint(world);
  const Vec4 r = PixelRect();
  return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  const Vec4 r = PixelRect();
  return ViewportToWorldPoint({(screen.x - r.x) / r.z, (screen.y - r.y) / r.w, screen.z});
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  const Transform& t = GetTransform();
  const Vec4 r = PixelRect();
  // Using near_ as the depth puts the ray's origin on the near plane.
  const Vec3 viewport{(screen.x - r.x) / r.z, (screen.y - r.y) / r.w, near_};
  Ray ray;
  ray.origin = ViewportToWorldPoint(viewport);
  if (orthographic_) {
    ray.direction = t.Forward();
  } else {
    // the camera-space point at depth 1 gives the direction through the pixel
    const Vec3 c = ViewportToCamera({viewport.x, viewport.y, 1.0f});
    // Only the rotation applies: a direction must not pick up the camera's position.
    ray.direction = glm::normalize(t.Rotation() * c);
  }
  return ray;
}

}  // namespace engine
