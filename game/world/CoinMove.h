#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Transform.h"

// A coin in the scene that flies to the point under the screen's coin counter (tag "CoinUI") and is
// pulled into its target object (found by tag) when it comes near.
class CoinMove : public engine::Behaviour {
 public:
  static constexpr std::string_view TAG_CoinUI = "CoinUI";
  static constexpr float kCounterDepth = 5.0f;
  static constexpr float kFlightRate = 5.0f;

  float _distance = 5.0f;
  float _moveSpeed = 5.0f;
  std::string _targetTag;
  engine::Ref<engine::Transform> _targetTransform;
  engine::Ref<engine::Transform> _coinUITransform;
  engine::Vec3 _coinPoint{0.0f};
  engine::Vec3 _targetPosition{0.0f};

  template <class F>
  static void Describe(F& f) {
    f.Field("_distance", &CoinMove::_distance);
    f.Field("_moveSpeed", &CoinMove::_moveSpeed);
    f.Field("_targetTag", &CoinMove::_targetTag);
  }

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
};
