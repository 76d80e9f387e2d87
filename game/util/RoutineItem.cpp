/*
 * Starts and stops a routine made afresh by a stored factory, keeping the handle of the latest
 * start for Stop.
 */
#include "game/util/RoutineItem.h"

RoutineItem::RoutineItem(engine::Behaviour* behaviour, RoutineFactory routine, bool start)
    : behaviour(behaviour), routine(std::move(routine)) {
  if (start) Start();
}

// The handle stays empty, so stopping the copy cannot stop the original's routine.
RoutineItem::RoutineItem(const RoutineItem& other) : behaviour(other.behaviour), routine(other.routine) {}

RoutineItem& RoutineItem::operator=(const RoutineItem& other) {
  if (this != &other) {
    behaviour = other.behaviour;
    routine = other.routine;
    handle = {};
  }
  return *this;
}

void RoutineItem::Start() {
  engine::Behaviour* b = behaviour.Get();
  // Calling an empty std::function would throw, so a missing routine ends here.
  if (!b || !routine) return;
  handle = b->StartRoutine(routine());
}

void RoutineItem::Stop() {
  if (!handle) return;
  if (engine::Behaviour* b = behaviour.Get()) b->StopRoutine(handle);
  handle = {};
}
