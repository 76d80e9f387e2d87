#pragma once

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/routines/Routine.h"
#include "game/core/BehaviourSingleton.h"

// The level's camera rig: blends between the grid, run, fight and win views, follows the crowd along the
// track and answers the pointer questions (what lies under the finger, where it points on the floor).
// The rig: this object slides along z, the pivot `parentT` turns, the camera `cameraT` takes each view's
// pose.
class CameraController : public BehaviourSingleton<CameraController> {
 public:
  static constexpr float CAST_DISTANCE = 1000.0f;

  engine::Vec3 eulerGrid{0.0f}, eulerGame{0.0f};
  engine::Vec3 positionWhenGrid{0.0f}, eulerWhenGrid{0.0f};
  engine::Vec3 positionWhenGame{0.0f}, eulerWhenGame{0.0f};
  engine::Vec3 positionWhenFight{0.0f}, eulerWhenFight{0.0f};
  engine::Vec3 positionWhenWin{0.0f}, eulerWhenWin{0.0f};
  float timeRotate = 1.0f;
  bool dontNeedFollow = false;
  float smooth = 5.0f;
  engine::Ref<engine::Transform> parentT;
  engine::Ref<engine::Transform> cameraT;
  engine::Ref<engine::Camera> mainCamera;
  int mouseCatherLayerMask = 0;
  engine::Ref<engine::Transform> FollowObject;

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
    f.Field("eulerGrid", &CameraController::eulerGrid);
    f.Field("eulerGame", &CameraController::eulerGame);
    f.Field("positionWhenGrid", &CameraController::positionWhenGrid);
    f.Field("eulerWhenGrid", &CameraController::eulerWhenGrid);
    f.Field("positionWhenGame", &CameraController::positionWhenGame);
    f.Field("eulerWhenGame", &CameraController::eulerWhenGame);
    f.Field("positionWhenFight", &CameraController::positionWhenFight);
    f.Field("eulerWhenFight", &CameraController::eulerWhenFight);
    f.Field("positionWhenWin", &CameraController::positionWhenWin);
    f.Field("eulerWhenWin", &CameraController::eulerWhenWin);
    f.Field("timeRotate", &CameraController::timeRotate);
    f.Field("dontNeedFollow", &CameraController::dontNeedFollow);
    f.Field("smooth", &CameraController::smooth);
    f.Field("parentT", &CameraController::parentT);
    f.Field("cameraT", &CameraController::cameraT);
    f.Field("mainCamera", &CameraController::mainCamera);
    f.Field("mouseCatherLayerMask", &CameraController::mouseCatherLayerMask);
  }

  static engine::Camera* MainCamera();
  // The floor point under the pointer (on mouseCatherLayerMask), or the zero vector.
  static engine::Vec3 GetCameraPositionOnFloor();
  // The scene object whose collider the pointer ray hits first on the mask, or null.
  static engine::GameObject* GetObjectUnderMouse(int layerMask);

  void SetGame();
  void SetGameForced();
  void SetFight();
  void SetWin();

  void FixedUpdate() override;

 private:
  engine::Routine BlendEuler(engine::Ref<engine::Transform> target, engine::Vec3 from, engine::Vec3 to);
  engine::Routine BlendPose(engine::Ref<engine::Transform> target, engine::Vec3 fromPosition,
                            engine::Vec3 toPosition, engine::Vec3 fromEuler, engine::Vec3 toEuler);
};
