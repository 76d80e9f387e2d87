/*
 * Fills in the wait record of a suspended coroutine: an await_suspend here notes in the promise
 * what is awaited, and Scheduler::Ready tests it later to decide on resuming. Nothing here resumes
 * a routine.
 */
#include "engine/routines/Routine.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrown to learn its type. It goes no further, so the coroutine reaches its final suspend
    // point and the scheduler finishes it as done.
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    Log::Error("routine ended by an exception");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

namespace {
void Begin(Routine::Handle h, WaitKind kind) {
  auto& p = h.promise();
  p.wait = kind;
  // The frame keeps a timed wait from ending in the frame it began, even with 0 seconds.
  p.frame = p.world ? p.world->GetTime().frameCount : 0;
}
}  // namespace

void WaitSeconds::await_suspend(Routine::Handle h) const {
  Begin(h, WaitKind::Seconds);
  auto& p = h.promise();
  p.until = (p.world ? p.world->GetTime().time : 0.0) + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
  Begin(h, WaitKind::RealSeconds);
  auto& p = h.promise();
  p.until = (p.world ? p.world->GetTime().unscaledTime : 0.0) + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const {
  Begin(h, WaitKind::Frame);
}
void WaitFixedStep::await_suspend(Routine::Handle h) const {
  Begin(h, WaitKind::FixedStep);
}

void WaitUntil::await_suspend(Routine::Handle h) {
  Begin(h, WaitKind::Until);
  h.promise().condition = std::move(condition);
}

void WaitWhile::await_suspend(Routine::Handle h) {
  Begin(h, WaitKind::Until);
  // Stored inverted as an Until wait, so the scheduler needs no separate case.
  h.promise().condition = [c = std::move(condition)] { return !c(); };
}

void RoutineAwaiter::await_suspend(Routine::Handle h) {
  Begin(h, WaitKind::Routine);
  h.promise().awaitedRoutine = state;
}

void OperationAwaiter::await_suspend(Routine::Handle h) {
  Begin(h, WaitKind::Operation);
  h.promise().awaitedOperation = op;
}

}  // namespace engine
