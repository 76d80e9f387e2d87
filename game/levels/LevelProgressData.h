#pragma once

#include "engine/core/ClassState.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

// The run's progress for the level-end record: how far the camera has come towards the castle.
class LevelProgressData : public engine::Behaviour {
 public:
  static inline engine::Ref<engine::Transform> _camPosition;
  static inline engine::Ref<engine::Transform> _custlePosition;

  template <class F>
  static void Describe(F&) {}

  void Start() override;
  // 0..99 from the camera's and the castle's z; 0 when either is unknown.
  static int CalculateCurrentPosition();
  static int ProgressOf(float cameraZ, float castleZ);
  static void ResetClassState();
  ENGINE_CLASS_STATE(LevelProgressData, &LevelProgressData::ResetClassState,
                     &LevelProgressData::ResetClassState);
};
