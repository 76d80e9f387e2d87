/*
 * Keeps the camera and castle transforms in static references, so progress can be asked for
 * without an instance.
 */
#include "game/levels/LevelProgressData.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

void LevelProgressData::Start() {
  engine::World& world = GetWorld();
  if (engine::GameObject* cam = world.FindWithTag("MainCamera")) _camPosition = &cam->GetTransform();
  if (engine::GameObject* castle = world.FindWithTag("Custle")) _custlePosition = &castle->GetTransform();
}

int LevelProgressData::ProgressOf(float cameraZ, float castleZ) {
  // The run starts at z = -20 and ends 25 before the castle: with the castle at 105 the span is
  // 100, so a camera at 30 gives 50.
  const double value =
      (static_cast<double>(cameraZ) + 20.0) * 100.0 / (static_cast<double>(castleZ) - 25.0 + 20.0);
  // a castle at z = 5 divides by zero: past it counts as the end, before it as the start
  if (std::isnan(value)) return 0;
  // The inner clamp brings infinities into int range before the cast; the outer one stops at 99.
  return std::clamp(static_cast<int>(std::clamp(value, -1.0e6, 1.0e6)), 0, 99);
}

int LevelProgressData::CalculateCurrentPosition() {
  const engine::Transform* cam = _camPosition.Get();
  const engine::Transform* castle = _custlePosition.Get();
  if (!cam || !castle) return 0;
  return ProgressOf(cam->Position().z, castle->Position().z);
}

void LevelProgressData::ResetClassState() {
  _camPosition = nullptr;
  _custlePosition = nullptr;
}
