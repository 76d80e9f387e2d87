#pragma once

#include <memory>

#include "game/util/RoutineItem.h"

// One link of a chain of timed routines: when its routine has finished, the next link starts.
// Links are shared: Then returns the new link, so a chain is written one call after the other,
//   auto head = std::make_shared<RoutineChainItem>(behaviour, first, false);
//   head->Then(second)->Then(third);
//   head->Start();
class RoutineChainItem : public RoutineItem, public std::enable_shared_from_this<RoutineChainItem> {
 public:
  RoutineChainItem(engine::Behaviour* behaviour, RoutineFactory routine, bool head);
  explicit RoutineChainItem(const RoutineItem& item);

  // Runs this link's routine, then starts the next link (if any).
  void Start() override;
  // Stops nextRoutine if it runs and links a copy of it after this one; returns the new link.
  std::shared_ptr<RoutineChainItem> Then(RoutineItem& nextRoutine);
  void Inherit(const std::shared_ptr<RoutineChainItem>& parrent) { parrentRoutine = parrent; }
  std::shared_ptr<RoutineChainItem> ParrentRoutine() const { return parrentRoutine.lock(); }
  std::shared_ptr<RoutineChainItem> NextRoutine() const { return *nextRoutine; }

 private:
  using NextSlot = std::shared_ptr<std::shared_ptr<RoutineChainItem>>;
  static engine::Routine Runner(engine::Ref<engine::Behaviour> behaviour, RoutineFactory routine,
                                NextSlot next);

  // shared with a running runner, which reads it once its routine has finished (the link itself may be
  // gone by then, and Then may be called after Start)
  NextSlot nextRoutine = std::make_shared<std::shared_ptr<RoutineChainItem>>();
  std::weak_ptr<RoutineChainItem> parrentRoutine;
};
