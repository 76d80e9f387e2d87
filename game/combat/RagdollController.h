#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"

// Switches a model between animated and ragdoll: the main body, collider and animator against the
// bodies and colliders of its parts.
class RagdollController : public engine::Behaviour {
 public:
  bool needDisableAtStart = false;
  engine::Ref<engine::Rigidbody> mainRigidbody;
  engine::Ref<engine::Collider> mainCollider;
  engine::Ref<engine::Animator> mainAnimator;
  std::vector<engine::Ref<engine::Rigidbody>> rigidbodies;
  std::vector<engine::Ref<engine::Collider>> colliders;

  template <class F>
  static void Describe(F& f) {
    f.Field("needDisableAtStart", &RagdollController::needDisableAtStart);
    f.Field("mainRigidbody", &RagdollController::mainRigidbody);
    f.Field("mainCollider", &RagdollController::mainCollider);
    f.Field("mainAnimator", &RagdollController::mainAnimator);
    f.Field("rigidbodies", &RagdollController::rigidbodies);
    f.Field("colliders", &RagdollController::colliders);
  }

  // The part lists apply last, so a component that is both main and part ends with the part setting.
  void SetRagdoll(bool needRagdoll);

  void Awake() override;
};
