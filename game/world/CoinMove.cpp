#include "game/world/CoinMove.h"

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

void CoinMove::Awake() {
  engine::World& world = GetWorld();
  if (!_targetTag.empty())
    if (engine::GameObject* target = world.FindWithTag(_targetTag))
      _targetTransform = &target->GetTransform();
  if (engine::GameObject* counter = world.FindWithTag(TAG_CoinUI)) {
    _coinUITransform = &counter->GetTransform();
    _coinPoint = counter->GetTransform().Position() + engine::Vec3(0.0f, 0.0f, kCounterDepth);
  }
  if (engine::Camera* camera = engine::Camera::Main(world))
    _targetPosition = camera->ScreenToWorldPoint(_coinPoint);
}

void CoinMove::Update() {
  engine::Transform* target = _targetTransform.Get();
  if (!target) return;
  const float dt = GetWorld().GetTime().deltaTime;
  engine::Transform& t = GetTransform();
  engine::Vec3 p = t.Position();
  if (glm::distance(p, target->Position()) < _distance)
    p += (target->Position() - p) * engine::math::Clamp01(dt * _moveSpeed);
  p += (_targetPosition - p) * engine::math::Clamp01(dt * kFlightRate);
  t.SetPosition(p);
  if (glm::distance(p, _targetPosition) < _distance) GetGameObject().SetActive(false);
}

void CoinMove::OnTriggerEnter(engine::Collider& other) {
  if (!_targetTag.empty() && other.GetGameObject().CompareTag(_targetTag))
    GetWorld().Destroy(&GetGameObject());
}
