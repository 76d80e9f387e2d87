/*
 * One endless routine takes the prop through its points in list order, blending each leg from
 * where the prop stands when the leg begins.
 */
#include "game/world/MoveObject.h"

#include "engine/scene/World.h"

void MoveObject::Start() {
  if (movePointDatas.size() >= 2) StartRoutine(Travel());
}

engine::Routine MoveObject::Travel() {
  engine::Transform& tr = GetTransform();
  for (;;) {
    bool yielded = false;
    for (size_t i = 0; i < movePointDatas.size(); ++i) {
      // copied: the list may be edited while the prop travels
      const MovePointData leg = movePointDatas[i];
      const engine::Vec3 start = tr.LocalPosition();
      for (float t = 0.0f; t < leg.timeToPoint;) {
        tr.SetLocalPosition(start + (leg.point - start) * engine::math::Clamp01(t / leg.timeToPoint));
        co_await engine::NextFrame{};
        yielded = true;
        t += GetWorld().GetTime().deltaTime;
      }
      tr.SetLocalPosition(leg.point);
      if (leg.waitAtPoint > 0.0f) {
        co_await engine::WaitSeconds{leg.waitAtPoint};
        yielded = true;
      }
    }
    // A round in which nothing waited gives up one frame here; without it the endless loop would
    // never hand control back and the game would hang.
    if (!yielded) co_await engine::NextFrame{};
  }
}
