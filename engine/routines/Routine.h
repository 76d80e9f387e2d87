#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Behaviour;
class World;
struct AsyncOperation;

namespace detail {
struct RoutineState;
}

// What a suspended routine waits for.
enum class WaitKind { None, Frame, Seconds, RealSeconds, FixedStep, Until, Routine, Operation };

// The return type of a routine: a C++20 coroutine started on a behaviour with StartRoutine.
//
//   engine::Routine Blink() {
//     for (;;) { Toggle(); co_await engine::WaitSeconds(0.5f); }
//   }
class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;   // Seconds / RealSeconds: time to resume at
    int64_t frame = 0;  // frame in which the wait began
    std::function<bool()> condition;
    std::shared_ptr<detail::RoutineState> awaitedRoutine;
    std::shared_ptr<AsyncOperation> awaitedOperation;
    std::shared_ptr<detail::RoutineState> state;
    World* world = nullptr;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_;
};

namespace detail {
struct RoutineState {
  bool done = false;
  bool stopped = false;
};
}  // namespace detail

// Names a started routine; can be stopped or awaited. Empty handles are allowed and do nothing.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
  bool IsRunning() const { return state_ && !state_->done; }
  explicit operator bool() const { return state_ != nullptr; }
  const std::shared_ptr<detail::RoutineState>& State() const { return state_; }
  bool operator==(const RoutineHandle& o) const { return state_ == o.state_; }

 private:
  std::shared_ptr<detail::RoutineState> state_;
};

// An asynchronous operation (a scene load or unload) that a routine can await.
struct AsyncOperation {
  bool isDone = false;
  float progress = 0;
  bool failed = false;
  std::function<void(AsyncOperation&)> completed;  // called once when done
  void Finish(bool ok = true) {
    if (isDone) return;
    isDone = true;
    failed = !ok;
    progress = 1;
    if (completed) completed(*this);
  }
};

// ---- awaitables -------------------------------------------------------------------------------

// Waits this many seconds of scaled game time (at least until the next frame).
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Waits this many seconds of real (unscaled) time.
struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Waits until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Waits until just after the next physics step.
struct WaitFixedStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Waits until the condition holds (checked once per frame; true at once means no wait).
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

struct WaitWhile {
  std::function<bool()> condition;
  bool await_ready() const { return !condition(); }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// co_await handle: waits until that routine has finished or was stopped.
struct RoutineAwaiter {
  std::shared_ptr<detail::RoutineState> state;
  bool await_ready() const noexcept { return !state || state->done; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};
inline RoutineAwaiter operator co_await(const RoutineHandle& h) {
  return {h.State()};
}

struct OperationAwaiter {
  std::shared_ptr<AsyncOperation> op;
  bool await_ready() const noexcept { return !op || op->isDone; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};
inline OperationAwaiter operator co_await(const std::shared_ptr<AsyncOperation>& op) {
  return {op};
}

}  // namespace engine
