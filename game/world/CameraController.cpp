/*
 * Moves the camera between the poses of the game's phases, follows an object along z, and casts
 * pointer rays for other code. Phase changes start routines that blend local poses over
 * timeRotate, while FixedUpdate moves the controller's own transform. The static queries go
 * through the instance and its main camera, and give a null or zero result when either is absent.
 */
#include "game/world/CameraController.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/core/LevelPhase.h"
#include "game/world/Castle.h"

using engine::Vec3;

engine::Camera* CameraController::MainCamera() {
  CameraController* self = Instance();
  return self ? self->mainCamera.Get() : nullptr;
}

namespace {
// The shared cast for both pointer queries; an empty result means no camera or no hit.
std::optional<engine::RaycastHit> PointerRay(int layerMask) {
  engine::Camera* camera = CameraController::MainCamera();
  if (!camera) return std::nullopt;
  engine::World& world = camera->GetWorld();
  const engine::Ray ray = camera->ScreenPointToRay(world.Input().pointerPosition);
  return engine::Physics::Raycast(world, ray.origin, ray.direction, CameraController::CAST_DISTANCE,
                                  layerMask);
}
}  // namespace

Vec3 CameraController::GetCameraPositionOnFloor() {
  CameraController* self = Instance();
  if (!self) return Vec3(0.0f);
  auto hit = PointerRay(self->mouseCatherLayerMask);
  // A miss also gives the origin, so callers cannot tell it from a hit there.
  return hit ? hit->point : Vec3(0.0f);
}

engine::GameObject* CameraController::GetObjectUnderMouse(int layerMask) {
  auto hit = PointerRay(layerMask);
  return hit ? hit->gameObject : nullptr;
}

engine::Routine CameraController::BlendEuler(engine::Ref<engine::Transform> target, Vec3 from, Vec3 to) {
  float t = 0.0f;
  // With timeRotate at 0 or below the loop is skipped and the final angles are set at once.
  while (t < timeRotate) {
    // The target may be destroyed between frames, so it is checked after each wait.
    if (!target) co_return;
    // Angles blend per component, not the short way round: from 350 to 10, halfway is 180.
    target->SetLocalEulerAngles(from + (to - from) * engine::math::Clamp01(t / timeRotate));
    co_await engine::NextFrame{};
    t += GetWorld().GetTime().deltaTime;
  }
  // The loop ends before t reaches timeRotate, so the exact end angles are set here.
  if (target) target->SetLocalEulerAngles(to);
}

engine::Routine CameraController::BlendPose(engine::Ref<engine::Transform> target, Vec3 fromPosition,
                                            Vec3 toPosition, Vec3 fromEuler, Vec3 toEuler) {
  // Position and rotation share one timer and so arrive together.
  float t = 0.0f;
  while (t < timeRotate) {
    if (!target) co_return;
    const float k = engine::math::Clamp01(t / timeRotate);
    target->SetLocalPosition(fromPosition + (toPosition - fromPosition) * k);
    target->SetLocalEulerAngles(fromEuler + (toEuler - fromEuler) * k);
    co_await engine::NextFrame{};
    t += GetWorld().GetTime().deltaTime;
  }
  if (target) {
    target->SetLocalPosition(toPosition);
    target->SetLocalEulerAngles(toEuler);
  }
}

void CameraController::SetGame() {
  // The parent and the camera blend side by side over the same time.
  StartRoutine(BlendEuler(parentT, eulerGrid, eulerGame));
  StartRoutine(BlendPose(cameraT, positionWhenGrid, positionWhenGame, eulerWhenGrid, eulerWhenGame));
}

// Sets the end poses of SetGame directly, without a blend.
void CameraController::SetGameForced() {
  if (parentT) parentT->SetLocalEulerAngles(eulerGame);
  if (cameraT) {
    cameraT->SetLocalPosition(positionWhenGame);
    cameraT->SetLocalEulerAngles(eulerWhenGame);
  }
}

void CameraController::SetFight() {
  // The follow target changes at once, while the pose blends.
  FollowObject = Castle::CameraPoint();
  // The blend starts from the stored game pose, not from where the camera is, so calling this from
  // another pose makes it jump.
  StartRoutine(BlendPose(cameraT, positionWhenGame, positionWhenFight, eulerWhenGame, eulerWhenFight));
}

void CameraController::SetWin() {
  // Likewise expects the fight pose as its start.
  StartRoutine(BlendPose(cameraT, positionWhenFight, positionWhenWin, eulerWhenFight, eulerWhenWin));
}

void CameraController::FixedUpdate() {
  const GameState state = LevelPhase::Current();
  if (state != GameState::Run && state != GameState::Fight) return;
  if (!FollowObject || dontNeedFollow) return;
  engine::Transform& t = GetTransform();
  Vec3 p = t.Position();
  const float step = GetWorld().GetTime().fixedDeltaTime;
  // Covers a share of the remaining distance each step: smooth 5 with a step of 0.02 s closes a
  // tenth of it. The clamp keeps large values from overshooting the target.
  p.z += (FollowObject->Position().z - p.z) * engine::math::Clamp01(smooth * step);
  t.SetPosition(p);
}
