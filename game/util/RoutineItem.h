#pragma once

#include <functional>

#include "engine/routines/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"

// A handle on a timed routine run by a behaviour. A coroutine runs once, so the routine is kept as
// the function that makes it: every Start runs a fresh one, and copies share the same function.
class RoutineItem {
 public:
  using RoutineFactory = std::function<engine::Routine()>;

  RoutineItem() = default;
  RoutineItem(engine::Behaviour* behaviour, RoutineFactory routine, bool start);
  // Copies the behaviour and the routine, not the running handle; does not start.
  RoutineItem(const RoutineItem& other);
  RoutineItem& operator=(const RoutineItem& other);
  virtual ~RoutineItem() = default;

  virtual void Start();
  // Stops the running routine; does nothing when it never started.
  void Stop();
  const engine::RoutineHandle& Handle() const { return handle; }
  engine::Behaviour* Behaviour() const { return behaviour.Get(); }

 protected:
  engine::Ref<engine::Behaviour> behaviour;
  engine::RoutineHandle handle;
  RoutineFactory routine;
};
