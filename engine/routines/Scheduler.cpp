/*
 * Owns the started coroutines and resumes those whose wait is over, from Update or, for
 * WaitFixedStep, from AfterFixedStep. A routine may start or stop others while it runs, so
 * finished entries are first marked dead; Compact erases them when depth_ is back at 0 and so
 * doesn't shift entries under a running loop.
 */
#include "engine/routines/Scheduler.h"

#include <algorithm>

#include "engine/scene/World.h"

namespace engine {

Scheduler::~Scheduler() {
  Clear();
}

RoutineHandle Scheduler::Start(Behaviour* owner, Routine routine, bool stopOnDeactivate) {
  // Ownership passes to the entry; otherwise the destructor of routine would destroy the coroutine
  // on return.
  Routine::Handle h = routine.Release();
  if (!h) return {};
  auto state = std::make_shared<detail::RoutineState>();
  h.promise().state = state;
  h.promise().world = &world_;
  entries_.push_back({h, owner, state, stopOnDeactivate});
  Resume(entries_.size() - 1);
  return RoutineHandle(state);
}

// The coroutine is destroyed here, but the shared state lives on, so handles and awaiting routines
// still see done.
void Scheduler::Finish(Entry& e) {
  if (e.dead) return;
  e.dead = true;
  e.state->done = true;
  if (e.handle) e.handle.destroy();
  e.handle = {};
  dirty_ = true;
}

void Scheduler::Resume(size_t index) {
  entries_[index].running = true;
  Routine::Handle h = entries_[index].handle;
  h.promise().wait = WaitKind::None;
  ++depth_;
  h.resume();
  --depth_;
  Entry& e = entries_[index];  // the vector may have grown while the routine ran
  e.running = false;
  // A stop asked for while the routine ran takes effect here, at its next suspension.
  if (h.done() || e.state->stopped) Finish(e);
  if (depth_ == 0 && dirty_) Compact();
}

void Scheduler::Stop(const RoutineHandle& handle) {
  if (!handle) return;
  for (auto& e : entries_)
    if (e.state == handle.State() && !e.dead) {
      e.state->stopped = true;
      // A coroutine must not be destroyed while it executes, so a running one is only flagged and
      // Resume finishes it.
      if (!e.running) Finish(e);
    }
  if (depth_ == 0 && dirty_) Compact();
}

void Scheduler::StopAll(const Behaviour* owner, bool deactivationOnly) {
  for (auto& e : entries_)
    if (e.owner == owner && !e.dead && (!deactivationOnly || e.stopOnDeactivate)) {
      e.state->stopped = true;
      if (!e.running) Finish(e);
    }
  if (depth_ == 0 && dirty_) Compact();
}

void Scheduler::Clear() {
  for (auto& e : entries_) {
    e.state->stopped = true;
    Finish(e);
  }
  entries_.clear();
  dirty_ = false;
}

bool Scheduler::Ready(const Routine::promise_type& p) const {
  const Time& t = world_.GetTime();
  switch (p.wait) {
    case WaitKind::None:
      return true;
    case WaitKind::Frame:
      return t.frameCount > p.frame;
    case WaitKind::Seconds:
      // A wait of 0.5 seconds begun at time 2.0 has until = 2.5; the small margin lets a rounded
      // sum just under it count as reached.
      return t.frameCount > p.frame && t.time + 1e-7 >= p.until;
    case WaitKind::RealSeconds:
      return t.frameCount > p.frame && t.unscaledTime + 1e-7 >= p.until;
    case WaitKind::FixedStep:
      // Update doesn't resume this kind; AfterFixedStep looks for it directly.
      return false;
    case WaitKind::Until:
      return p.condition && p.condition();
    case WaitKind::Routine:
      return !p.awaitedRoutine || p.awaitedRoutine->done;
    case WaitKind::Operation:
      return !p.awaitedOperation || p.awaitedOperation->isDone;
  }
  return true;
}

void Scheduler::Update() {
  // Routines started during this pass lie past count and have already run to their first wait, so
  // a later pass is the first to test them.
  const size_t count = entries_.size();
  ++depth_;
  for (size_t i = 0; i < count && i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.dead || e.running) continue;
    if (!Ready(e.handle.promise())) continue;
    Resume(i);
  }
  --depth_;
  if (depth_ == 0 && dirty_) Compact();
}

void Scheduler::AfterFixedStep() {
  const size_t count = entries_.size();
  ++depth_;
  for (size_t i = 0; i < count && i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.dead || e.running || e.handle.promise().wait != WaitKind::FixedStep) continue;
    Resume(i);
  }
  --depth_;
  if (depth_ == 0 && dirty_) Compact();
}

size_t Scheduler::Count() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

void Scheduler::Compact() {
  std::erase_if(entries_, [](const Entry& e) { return e.dead; });
  dirty_ = false;
}

}  // namespace engine
