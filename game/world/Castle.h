#pragma once

#include "engine/core/AnimationCurve.h"
#include "engine/core/Math.h"
#include "engine/routines/Routine.h"
#include "game/core/BehaviourSingleton.h"

// The castle at the end of the track: the fixed points of the final fight, the two wings of its door
// (they open to let the defenders out, close behind them and burst open when the door breaks) and the
// door's health, whose fall to zero wins the level.
class Castle : public BehaviourSingleton<Castle> {
 public:
  // Lengths of the door motions in seconds and their easing (time 0..1 -> progress 0..1).
  float openTime = 0.0f;
  float closeTime = 0.0f;
  float destroyTime = 0.0f;
  engine::AnimationCurve openCurve;
  engine::AnimationCurve closeCurve;
  engine::AnimationCurve destroyCurve;

  // The wings and their poses (local Euler angles in degrees).
  engine::Ref<engine::Transform> doorL;
  engine::Vec3 leftClosed{0.0f}, leftOpened{0.0f}, leftDestroyed{0.0f};
  engine::Ref<engine::Transform> doorR;
  engine::Vec3 rightClosed{0.0f}, rightOpened{0.0f}, rightDestroyed{0.0f};

  // The spots of the encounter.
  engine::Ref<engine::Transform> enemiesStartPos;  // origin of the defenders' rows
  engine::Ref<engine::Transform> playerRunPos;     // where the strongest unit runs after the win
  engine::Ref<engine::Transform> playerThrowPos;   // where it stands to be thrown
  engine::Ref<engine::Transform> vfxPointParent;   // its children are the spots of the win effects
  engine::Ref<engine::Transform> doorFightPoint;   // where units attacking the door walk to
  engine::Ref<engine::Transform> doorLookPoint;    // what they turn to face
  engine::Ref<engine::Transform> cameraPoint;      // what the camera follows in the fight

  float health = 1.0f;
  // The door has been broken; never reset.
  bool wasDestroyed = false;

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
    f.Field("openTime", &Castle::openTime);
    f.Field("closeTime", &Castle::closeTime);
    f.Field("destroyTime", &Castle::destroyTime);
    f.Field("openCurve", &Castle::openCurve);
    f.Field("closeCurve", &Castle::closeCurve);
    f.Field("destroyCurve", &Castle::destroyCurve);
    f.Field("doorL", &Castle::doorL);
    f.Field("leftClosed", &Castle::leftClosed);
    f.Field("leftOpened", &Castle::leftOpened);
    f.Field("leftDestroyed", &Castle::leftDestroyed);
    f.Field("doorR", &Castle::doorR);
    f.Field("rightClosed", &Castle::rightClosed);
    f.Field("rightOpened", &Castle::rightOpened);
    f.Field("rightDestroyed", &Castle::rightDestroyed);
    f.Field("enemiesStartPos", &Castle::enemiesStartPos);
    f.Field("playerRunPos", &Castle::playerRunPos);
    f.Field("playerThrowPos", &Castle::playerThrowPos);
    f.Field("vfxPointParent", &Castle::vfxPointParent);
    f.Field("doorFightPoint", &Castle::doorFightPoint);
    f.Field("doorLookPoint", &Castle::doorLookPoint);
    f.Field("cameraPoint", &Castle::cameraPoint);
  }

  // The points of the scene's castle (null without a castle or when the point is not set).
  static engine::Transform* EnemiesStartPos();
  static engine::Transform* PlayerRunPos();
  static engine::Transform* PlayerThrowPos();
  static engine::Transform* VfxPointParent();
  static engine::Transform* DoorFightPoint();
  static engine::Transform* DoorLookPoint();
  static engine::Transform* CameraPoint();

  // The door's health (0 without a castle). Writing 0 or less breaks the door, once per scene.
  static float Health();
  static void SetHealth(float value);

  // Each starts its door motion; a running motion is not stopped by a new one.
  void OpenDoor();
  void CloseDoor();
  void DestroyDoor();

  engine::Routine OpenDoorRoutine();
  engine::Routine CloseDoorRoutine();
  engine::Routine DestroyDoorRoutine();

  void Start() override;

 private:
  // Blends both wings' local Euler angles, component by component, from the first pair of poses to the
  // second over `duration`, eased by `curve` (clamped to 0..1), and ends exactly on the second pair.
  engine::Routine DoorMotion(engine::Vec3 leftFrom, engine::Vec3 leftTo, engine::Vec3 rightFrom,
                             engine::Vec3 rightTo, float duration, const engine::AnimationCurve* curve);
};
