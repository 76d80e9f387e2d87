/*
 * Adds up frame time while the body is free to move, then spawns the explosion at the bomb's
 * position and destroys the bomb.
 */
#include "game/world/BombFuse.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

void BombFuse::Update() {
  if (_done || !body || body->IsKinematic()) return;
  _burnt += GetWorld().GetTime().deltaTime;
  if (_burnt < fuseSeconds) return;
  // Set before the effects, so later updates cannot explode it twice.
  _done = true;
  if (const engine::Template* tmpl = explosion.Get())
    GetWorld().Instantiate(*tmpl, GetTransform().Position(), engine::Quat(1, 0, 0, 0), nullptr);
  GetWorld().Destroy(&GetGameObject());
}
