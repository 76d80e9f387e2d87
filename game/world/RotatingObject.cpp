/*
 * Scales each frame's turn by deltaTime, so the speed doesn't depend on frame rate.
 */
#include "game/world/RotatingObject.h"

#include "engine/scene/World.h"

void RotatingObject::Update() {
  GetTransform().Rotate(rotateVector * GetWorld().GetTime().deltaTime);
}
