#pragma once

#include <memory>
#include <vector>

#include "engine/routines/Routine.h"

namespace engine {

class Behaviour;
class World;

// Runs the routines of a world. Routines resume after the frame's Update hooks (or right after a
// physics step for WaitFixedStep), in the order they were started.
class Scheduler {
 public:
  explicit Scheduler(World& world) : world_(world) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Starts a routine and runs it up to its first wait. stopOnDeactivate: whether deactivating the
  // owner's object stops it (routines do, delayed calls don't).
  RoutineHandle Start(Behaviour* owner, Routine routine, bool stopOnDeactivate = true);
  void Stop(const RoutineHandle& handle);
  // Stops the owner's routines: all of them, or only those that stop on deactivation.
  void StopAll(const Behaviour* owner, bool deactivationOnly);
  // Stops everything (world shutdown).
  void Clear();

  void Update();
  void AfterFixedStep();
  size_t Count() const;

 private:
  struct Entry {
    Routine::Handle handle;
    const Behaviour* owner;
    std::shared_ptr<detail::RoutineState> state;
    bool stopOnDeactivate;
    bool running = false;
    bool dead = false;
  };
  bool Ready(const Routine::promise_type& p) const;
  void Resume(size_t index);
  void Finish(Entry& e);
  void Compact();

  World& world_;
  std::vector<Entry> entries_;
  int depth_ = 0;
  bool dirty_ = false;
};

}  // namespace engine
