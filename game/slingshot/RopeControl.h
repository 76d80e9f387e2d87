#pragma once

#include <vector>
#include "engine/core/ClassState.h"

#include "engine/render/LineRenderer.h"
#include "engine/ui/Joystick.h"
#include "game/core/BehaviourSingleton.h"

namespace Pelmora::Slingshot {

// Pulls the slingshot: moves its pulled points (and the loaded unit) with the joystick while the
// finger is down, moves the aim indicator to the opposite side and draws the aim line; on release the
// pulled points spring back.
class RopeControl : public BehaviourSingleton<RopeControl> {
 public:
  float xClampValue = 1;
  float zClampMin = -1;
  float zClampMax = 0;
  float moveSensativity = 5;
  float ropeShootDelay = 0.5f;
  engine::Ref<engine::Joystick> joystick;
  std::vector<engine::Ref<engine::Transform>> targetTransform;
  engine::Ref<engine::Transform> indicatorTransform;
  engine::Ref<engine::LineRenderer> lineRenderer;
  std::vector<engine::Vec3> startPositionList;
  engine::Vec3 lastPosition{0.0f};

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
    f.Field("xClampValue", &RopeControl::xClampValue);
    f.Field("zClampMin", &RopeControl::zClampMin);
    f.Field("zClampMax", &RopeControl::zClampMax);
    f.Field("moveSensativity", &RopeControl::moveSensativity);
    f.Field("ropeShootDelay", &RopeControl::ropeShootDelay);
    f.Field("joystick", &RopeControl::joystick);
    f.Field("targetTransform", &RopeControl::targetTransform);
    f.Field("indicatorTransform", &RopeControl::indicatorTransform);
    f.Field("lineRenderer", &RopeControl::lineRenderer);
  }

  // Where the indicator heads for stick values h and v, at height y.
  static engine::Vec3 IndicatorTarget(float h, float v, float y);

  // Whether the finger's current (or last) press pulls the slingshot: true unless it went down on an
  // interface control other than the joystick (a button beside the field neither pulls nor shoots).
  bool PressPulls();

  void SetObjectToTransformList(engine::Transform* objectTransform);
  void RemoveObjectFromList(engine::Transform* objectTransform);

  void Awake() override;
  void Start() override;
  void Update() override;
  static void ResetClassState() { _instance = engine::Ref<RopeControl>(); }
  ENGINE_CLASS_STATE(RopeControl, &RopeControl::ResetClassState, &RopeControl::ResetClassState);

 private:
  void Pull(float h, float v, float dt);
  long long _pressFrame = -1;
  bool _pressPulls = true;
  void SpringBack();
};

}  // namespace Pelmora::Slingshot
