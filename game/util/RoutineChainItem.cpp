/*
 * Runs routines one after another: Start launches a runner, which awaits its link's routine and
 * then starts whatever link is in the shared slot.
 */
#include "game/util/RoutineChainItem.h"

// The base gets false because a virtual call from its constructor would reach RoutineItem::Start,
// not the chained one.
RoutineChainItem::RoutineChainItem(engine::Behaviour* behaviour, RoutineFactory routine, bool head)
    : RoutineItem(behaviour, std::move(routine), false) {
  if (head) Start();
}

RoutineChainItem::RoutineChainItem(const RoutineItem& item) : RoutineItem(item) {}

void RoutineChainItem::Start() {
  engine::Behaviour* b = behaviour.Get();
  if (!b || !routine) return;
  handle = b->StartRoutine(Runner(behaviour, routine, nextRoutine));
}

engine::Routine RoutineChainItem::Runner(engine::Ref<engine::Behaviour> behaviour, RoutineFactory routine,
                                         NextSlot next) {
  engine::Behaviour* b = behaviour.Get();
  if (!b) co_return;
  const engine::RoutineHandle own = b->StartRoutine(routine());
  co_await own;
  // A stopped routine also ends the wait, but must not start the next link.
  if (own.State() && own.State()->stopped) co_return;
  if (*next) (*next)->Start();
}

std::shared_ptr<RoutineChainItem> RoutineChainItem::Then(RoutineItem& next) {
  next.Stop();
  auto link = std::make_shared<RoutineChainItem>(next);
  *nextRoutine = link;
  // The back reference is weak, so neighbouring links do not keep each other alive.
  link->parrentRoutine = weak_from_this();
  return link;
}
