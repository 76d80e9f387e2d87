/*
 * Connects a behaviour's enabled flag and routines to its world, which runs the hooks and the
 * scheduler.
 */
#include "engine/scene/Behaviour.h"

#include "engine/routines/Scheduler.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

Behaviour::~Behaviour() = default;

bool Behaviour::IsActiveAndEnabled() const {
  return enabled_ && !destroyedFlag() && GetGameObject().ActiveInHierarchy();
}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  GameObject& go = GetGameObject();
  if (go.GetTransform().LaidOut()) GetWorld().NoteUiChange();
  // Before Awake, or on an inactive object, the change is just stored. enabledCalled_ keeps
  // OnEnable and OnDisable paired.
  if (!awokenFlag() || destroyedFlag() || !go.ActiveInHierarchy()) return;
  if (enabled && !enabledCalled_)
    GetWorld().OnEnableBehaviour(*this);
  else if (!enabled && enabledCalled_)
    GetWorld().OnDisableBehaviour(*this, false);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  if (!GetGameObject().ActiveInHierarchy() || destroyedFlag()) return {};
  return GetWorld().Routines().Start(this, std::move(routine), true);
}

void Behaviour::StopRoutine(RoutineHandle& handle) {
  GetWorld().Routines().Stop(handle);
  handle = {};
}

void Behaviour::StopAllRoutines() {
  GetWorld().Routines().StopAll(this, false);
}

namespace {
// Takes fn by value, so the coroutine's frame owns it during the wait; a reference would dangle
// once Invoke returned.
Routine DelayedCall(std::function<void()> fn, float delay) {
  co_await WaitSeconds{delay};
  fn();
}
}  // namespace

// Unlike StartRoutine, this also accepts a behaviour whose object is inactive.
RoutineHandle Behaviour::Invoke(std::function<void()> fn, float delaySeconds) {
  if (destroyedFlag()) return {};
  return GetWorld().Routines().Start(this, DelayedCall(std::move(fn), delaySeconds), false);
}

}  // namespace engine
