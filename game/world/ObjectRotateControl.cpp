/*
 * Starts a rotation tween in Awake and keeps its handle, so that OnDestroy can stop it together
 * with the object it turns.
 */
#include "game/world/ObjectRotateControl.h"

#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"

void ObjectRotateControl::Awake() {
  _rotateSequence =
      GetWorld()
          .Tweens()
          .RotateLocal(GetTransform(), _rotateValue, _rotateSpeed, engine::RotateMode::LocalAdditive)
          .SetEase(_rotateEaseType);
  if (_isLoop) _rotateSequence.SetLoops(-1, engine::LoopType::Incremental);
}

void ObjectRotateControl::OnDestroy() {
  _rotateSequence.Kill();
}
