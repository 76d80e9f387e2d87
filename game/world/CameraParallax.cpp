/*
 * Turns the gyroscope's rotation rate into a small tilt: each frame Update scales the rate by
 * speed and frame time, and Apply adds the result to the current local angles and clamps them.
 */
#include "game/world/CameraParallax.h"

#include "engine/scene/World.h"

namespace {
// Euler angles above 180 read as negative ones.
engine::Vec3 Signed(engine::Vec3 e) {
  // A reading of 359 becomes -1, which a clamp to -3..3 keeps; left at 359 it would snap to 3.
  for (int i = 0; i < 3; ++i)
    if (e[i] > 180.0f) e[i] -= 360.0f;
  return e;
}
}  // namespace

void CameraParallax::Start() {
  GetWorld().Input().gyroscopeEnabled = true;
}

void CameraParallax::Update() {
  const engine::World& world = GetWorld();
  const engine::Vec3 rate = world.Input().rotationRate;
  const float dt = world.GetTime().deltaTime;
  Apply(-rate.x * smoothSpeed * dt, -rate.y * smoothSpeed * dt);
}

void CameraParallax::Apply(float vertical, float horizontal) {
  if (m_CameraParent) {
    engine::Vec3 e = Signed(m_CameraParent->LocalEulerAngles());
    e.y = engine::math::Clamp(e.y + horizontal, m_YAngleMinMax.x, m_YAngleMinMax.y);
    m_CameraParent->SetLocalEulerAngles(e);
  }
  engine::Transform& own = GetTransform();
  engine::Vec3 e = Signed(own.LocalEulerAngles());
  e.x = engine::math::Clamp(e.x + vertical, m_XAngleMinMax.x, m_XAngleMinMax.y);
  own.SetLocalEulerAngles(e);
}
