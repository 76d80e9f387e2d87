#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"

namespace engine {

class Collider;
struct Collision;

// A component with an enabled flag and the frame hooks. Hooks run in a fixed order (see World):
// Awake, OnEnable, Start, FixedUpdate, contact hooks, Update, LateUpdate, OnDisable, OnDestroy.
class Behaviour : public Component {
 public:
  Behaviour() { MarkBehaviour(); }
  ~Behaviour() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  // Starts a routine: it runs at once up to its first wait. Returns an empty handle when the object is
  // inactive (the routine does not run).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();

  // Calls fn after delay seconds of game time, unless the behaviour is destroyed first or the call is
  // cancelled. Returns a handle that CancelInvoke accepts.
  RoutineHandle Invoke(std::function<void()> fn, float delaySeconds);
  void CancelInvoke(RoutineHandle& handle) { StopRoutine(handle); }

  // Hooks.
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  // A behaviour that keeps these three as they are here is not called for them again after the first
  // time: the base versions take the behaviour off their pass.
  virtual void FixedUpdate() { hooks_ &= static_cast<uint8_t>(~kFixedHook); }
  virtual void Update() { hooks_ &= static_cast<uint8_t>(~kFrameHook); }
  virtual void LateUpdate() { hooks_ &= static_cast<uint8_t>(~kLateHook); }
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}

 protected:
  // For behaviours of which there are many and whose fixed hook reads memory scattered elsewhere (a
  // crowd's units): after this call the fixed pass calls PrefetchFixedUpdate some behaviours before
  // this one's FixedUpdate, so that it can ask for what that will read, in two stages: 0 its own
  // fields, 1 (a few behaviours later) what they point at. It must change nothing.
  void AskPrefetchBeforeFixedUpdate() { hooks_ |= kFixedPrefetch; }
  virtual void PrefetchFixedUpdate(int /*stage*/) const {}
  // The same for the frame hook (the particle systems of a crowd's effects): PrefetchUpdate some
  // behaviours before this one's Update.
  void AskPrefetchBeforeUpdate() { hooks_ |= kFramePrefetch; }
  virtual void PrefetchUpdate(int /*stage*/) const {}

 private:
  friend class World;
  friend class GameObject;
  enum : uint8_t { kFixedHook = 1, kFrameHook = 2, kLateHook = 4, kFixedPrefetch = 8, kFramePrefetch = 16 };
  uint8_t hooks_ = kFixedHook | kFrameHook | kLateHook;  // the passes that still call this behaviour
  bool enabled_ = true;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable not yet
  bool started_ = false;
  bool startQueued_ = false;
  // index in each of the world's pass lists (kNoSlot once off that pass)
  static constexpr uint32_t kNoSlot = UINT32_MAX;
  uint32_t passSlots_[3] = {kNoSlot, kNoSlot, kNoSlot};
  size_t startSlot_ = 0;  // index in the world's list of pending starts while queued
};

// The component as a Behaviour, or null: dynamic_cast<Behaviour*> without walking the class
// hierarchy (the world asks it of every component it activates, deactivates or destroys).
inline Behaviour* AsBehaviour(Component* c) {
  return c && c->IsBehaviour() ? static_cast<Behaviour*>(c) : nullptr;
}

}  // namespace engine
