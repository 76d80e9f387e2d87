#pragma once

#include <functional>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

// The root of a short in-level scene: switched on and off by scene events, and moves the main camera
// onto one of its anchors.
class MiniSceneHelper : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Transform>> CameraPositions;

  template <class F>
  static void Describe(F& f) {
    f.Field("CameraPositions", &MiniSceneHelper::CameraPositions);
  }

  void Start() override;
  void StartScene();
  void StopScene();
  void SetCamera(int position, float time, std::function<void()> callback = {});

 private:
  engine::Routine SetCameraCor(engine::Transform* camera, float time, std::function<void()> callback);
};
