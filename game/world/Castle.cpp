/*
 * Answers static questions about the castle's points and door health, also in a scene without a
 * castle, and swings the two door wings. Opening, closing and destroying each start a routine that
 * hands its own poses, time and curve to the shared DoorMotion. SetHealth starts the destroy
 * motion itself and then tells CharacterManager.
 */
#include "game/world/Castle.h"

#include "game/combat/CharacterManager.h"

using engine::Vec3;

namespace {
// The member pointer picks which reference to read, so all point getters share this one check for
// a missing castle.
engine::Transform* PointOf(engine::Ref<engine::Transform> Castle::*point) {
  Castle* castle = Castle::Instance();
  return castle ? (castle->*point).Get() : nullptr;
}
}  // namespace

engine::Transform* Castle::EnemiesStartPos() {
  return PointOf(&Castle::enemiesStartPos);
}
engine::Transform* Castle::PlayerRunPos() {
  return PointOf(&Castle::playerRunPos);
}
engine::Transform* Castle::PlayerThrowPos() {
  return PointOf(&Castle::playerThrowPos);
}
engine::Transform* Castle::VfxPointParent() {
  return PointOf(&Castle::vfxPointParent);
}
engine::Transform* Castle::DoorFightPoint() {
  return PointOf(&Castle::doorFightPoint);
}
engine::Transform* Castle::DoorLookPoint() {
  return PointOf(&Castle::doorLookPoint);
}
engine::Transform* Castle::CameraPoint() {
  return PointOf(&Castle::cameraPoint);
}

float Castle::Health() {
  Castle* castle = Instance();
  return castle ? castle->health : 0.0f;
}

void Castle::SetHealth(float value) {
  Castle* castle = Instance();
  if (!castle) return;
  castle->health = value;
  // The new value is stored even after the door broke, but only the first drop to 0 or below gets
  // past this line.
  if (value > 0.0f || castle->wasDestroyed) return;
  // Set before the calls below, so a SetHealth made from inside them cannot break the door a
  // second time.
  castle->wasDestroyed = true;
  castle->DestroyDoor();
  if (CharacterManager::IsInitiated()) CharacterManager::Instance()->OnCastleDoorDestroyed();
}

void Castle::OpenDoor() {
  StartRoutine(OpenDoorRoutine());
}

void Castle::CloseDoor() {
  StartRoutine(CloseDoorRoutine());
}

void Castle::DestroyDoor() {
  StartRoutine(DestroyDoorRoutine());
}

engine::Routine Castle::OpenDoorRoutine() {
  return DoorMotion(leftClosed, leftOpened, rightClosed, rightOpened, openTime, &openCurve);
}

engine::Routine Castle::CloseDoorRoutine() {
  return DoorMotion(leftOpened, leftClosed, rightOpened, rightClosed, closeTime, &closeCurve);
}

engine::Routine Castle::DestroyDoorRoutine() {
  return DoorMotion(leftClosed, leftDestroyed, rightClosed, rightDestroyed, destroyTime, &destroyCurve);
}

// Blending starts from the poses passed in, not from where the wings stand at that moment.
engine::Routine Castle::DoorMotion(Vec3 leftFrom, Vec3 leftTo, Vec3 rightFrom, Vec3 rightTo, float duration,
                                   const engine::AnimationCurve* curve) {
  // the curve is a field of this castle; the routine ends with the castle's object
  float t = 0.0f;
  // A duration of 0 skips the loop, and with it the division, so the wings go straight to their
  // end poses.
  while (t < duration) {
    const float k = engine::math::Clamp01(curve->Evaluate(t / duration));
    if (doorL) doorL->SetLocalEulerAngles(leftFrom + (leftTo - leftFrom) * k);
    if (doorR) doorR->SetLocalEulerAngles(rightFrom + (rightTo - rightFrom) * k);
    co_await engine::NextFrame{};
    t += GetWorld().GetTime().deltaTime;
  }
  if (doorL) doorL->SetLocalEulerAngles(leftTo);
  if (doorR) doorR->SetLocalEulerAngles(rightTo);
}

void Castle::Start() {
  if (doorL) doorL->SetLocalEulerAngles(leftClosed);
  if (doorR) doorR->SetLocalEulerAngles(rightClosed);
}
