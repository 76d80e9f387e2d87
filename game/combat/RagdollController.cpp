/*
 * Gathers a model's bodies and colliders once, then flips them against the main body, collider and
 * animator in SetRagdoll.
 */
#include "game/combat/RagdollController.h"

#include "engine/scene/GameObject.h"

void RagdollController::Awake() {
  engine::GameObject& go = GetGameObject();
  if (!mainRigidbody) mainRigidbody = go.GetComponent<engine::Rigidbody>();
  if (!mainCollider) mainCollider = go.GetComponent<engine::Collider>();
  // Only an empty list is filled by search; one set in the scene data is kept as it is.
  if (rigidbodies.empty())
    for (engine::Rigidbody* body : go.GetComponentsInChildren<engine::Rigidbody>(true))
      rigidbodies.emplace_back(body);
  if (colliders.empty())
    for (engine::Collider* c : go.GetComponentsInChildren<engine::Collider>(true)) colliders.emplace_back(c);
  // Must follow the searches, because SetRagdoll reaches only the parts already listed.
  if (needDisableAtStart) SetRagdoll(false);
}

void RagdollController::SetRagdoll(bool needRagdoll) {
  if (mainAnimator) mainAnimator->SetEnabled(!needRagdoll);
  if (mainRigidbody) mainRigidbody->SetKinematic(needRagdoll);
  if (mainCollider) mainCollider->SetEnabled(!needRagdoll);
  for (auto& body : rigidbodies)
    if (body) body->SetKinematic(!needRagdoll);
  for (auto& c : colliders)
    if (c) c->SetEnabled(needRagdoll);
}
