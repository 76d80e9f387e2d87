/*
 * Awake finds the target and the coin counter by tag and fixes one world point for the flight;
 * Update then moves the coin towards that point, with an extra pull while the target is near. The
 * coin is switched off when it gets close to the point, or destroyed when it touches a collider
 * with the target's tag.
 */
#include "game/world/CoinMove.h"

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

void CoinMove::Awake() {
  engine::World& world = GetWorld();
  engine::GameObject* target = _targetTag.empty() ? nullptr : world.FindWithTag(_targetTag);
  if (target) _targetTransform = &target->GetTransform();
  // a coin flying to the counter itself finds it once (the counter lies late in the scene's order)
  engine::GameObject* counter = _targetTag == TAG_CoinUI ? target : world.FindWithTag(TAG_CoinUI);
  if (counter) {
    _coinUITransform = &counter->GetTransform();
    _coinPoint = counter->GetTransform().Position() + engine::Vec3(0.0f, 0.0f, kCounterDepth);
  }
  if (engine::Camera* camera = engine::Camera::Main(world))
    _targetPosition = camera->ScreenToWorldPoint(_coinPoint);
}

void CoinMove::Update() {
  engine::Transform* target = _targetTransform.Get();
  // Without a target the coin stays where it is.
  if (!target) return;
  const float dt = GetWorld().GetTime().deltaTime;
  engine::Transform& t = GetTransform();
  engine::Vec3 p = t.Position();
  if (glm::distance(p, target->Position()) < _distance)
    p += (target->Position() - p) * engine::math::Clamp01(dt * _moveSpeed);
  // Each step covers a share of what is left, 0.1 at a frame time of 0.02, so the coin slows down
  // on arrival; the clamp keeps a long frame from overshooting.
  p += (_targetPosition - p) * engine::math::Clamp01(dt * kFlightRate);
  t.SetPosition(p);
  if (glm::distance(p, _targetPosition) < _distance) GetGameObject().SetActive(false);
}

void CoinMove::OnTriggerEnter(engine::Collider& other) {
  if (!_targetTag.empty() && other.GetGameObject().CompareTag(_targetTag))
    GetWorld().Destroy(&GetGameObject());
}
