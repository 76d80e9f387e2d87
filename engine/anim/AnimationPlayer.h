#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class AnimationSystem;
struct ClipBinding;

// What Animator and ClipPlayer share: playing a clip onto the object tree, raising its events to the
// handlers registered by name, and taking part in the animation system's frame pass.
//
// Events: each event of a clip is raised once per clip cycle, when playback reaches or passes its
// time, also when one frame passes several events or several cycles of a looping clip (up to
// kMaxCyclesPerFrame cycles per frame; further whole cycles of a very short clip are skipped). A
// handler may change the player (trigger, play, swap the controller), deactivate or destroy objects:
// the player stops raising the rest of that frame's events once its state changed or it stopped.
//
// Bindings: the parts a clip animates are looked up once, when the clip first plays on this player,
// and kept for the life of the player; each frame then only samples and writes (nothing is allocated).
// A part that was missing or has been destroyed is looked up again the next time the clip starts;
// call Rebind() after renaming or moving parts.
class AnimationPlayer : public Behaviour {
 public:
  static constexpr int kMaxCyclesPerFrame = 64;

  // Advance with the real (unscaled) frame time, for interfaces that animate while the game is paused.
  bool unscaledTime = false;

  AnimationPlayer();
  ~AnimationPlayer() override;

  // Calls fn every time a playing clip raises the event name, as long as the handle is kept.
  Subscription AddEventHandler(std::string name, std::function<void()> fn);
  void RemoveEventHandler(Subscription& subscription);
  int EventHandlerCount(std::string_view name) const;

  // Moves playback on by dt seconds and writes the pose; the animation system calls it after every
  // frame's Update hooks (dt scaled or unscaled as chosen above).
  virtual void Advance(float dt) = 0;
  // Forgets every resolved part and looks the current clip's parts up again.
  void Rebind();
  // Asks the memory system for what the next pose write will touch, in two stages: Prefetch(0) the
  // player itself (the lines its Advance reads, and the first kSubclassPrefetchBytes of the
  // subclass's own fields: a subclass declares what every Advance reads first), Prefetch(1), a little
  // later, the parts the last pose write touched (the next one usually touches the same). The
  // animation system calls them some players ahead of the one it advances, so that the cold reads of
  // a crowd's scattered parts overlap. Changes nothing.
  static constexpr size_t kSubclassPrefetchBytes = 160;
  void Prefetch(int stage) const;
  // What this player's event handlers read (their owners' fields, the objects they look at): Prefetch(1)
  // asks for it too when the clip is about to raise an event. The cache lines of up to kEventHints
  // of the addresses, replaced on every call; they may go stale (asking for them is harmless).
  static constexpr int kEventHints = 16;
  void SetEventPrefetch(const void* const* addresses, int count);

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Playback of one clip.
  struct Playback {
    std::shared_ptr<const AnimationClip> clip;
    ClipBinding* binding = nullptr;
    float time = 0;     // clip seconds into the current cycle
    double total = 0;   // clip seconds since the start, cycles included
    int nextEvent = 0;  // first event of the cycle not yet raised
    bool loop = false;
    bool finished = false;  // a clip that does not repeat reached its end
  };
  enum class StepResult { Running, Finished, Interrupted, Gone };

  // Starts clip at time (clip seconds); events before that time are not raised. Counts as a change
  // of state for the interruption check.
  void Begin(Playback& p, std::shared_ptr<const AnimationClip> clip, bool loop, float time = 0);
  void Clear(Playback& p);
  // Moves p on by dt clip seconds, raising the events it passes. Finished: a clip that does not
  // repeat reached its end; dt then holds the clip seconds left over. Interrupted: a handler changed
  // the state (or stopped the player, or asked for its destruction); p must not be used further in
  // this pass. Gone: a handler destroyed the player; nothing of it may be touched any more.
  StepResult Step(Playback& p, float& dt);
  // Writes the pose of p; false when the player stopped or changed state while doing so.
  bool Apply(Playback& p);
  // A counter that moves on every change of state (Begin, Clear).
  uint64_t Epoch() const { return epoch_; }
  void BumpEpoch() { ++epoch_; }
  // The player may still go on with work that started at epoch (alive, active, same state).
  bool StillRunning(uint64_t epoch) const;
  // Memory of the subclass that every Advance reads (an animator's parameters), asked for with the
  // parts in Prefetch(1); null for none.
  void SetStatePrefetch(const void* address) { statePrefetch_ = address; }
  // The playback whose coming events decide whether Prefetch(1) asks for the event hints.
  void SetEventPlayback(const Playback* p) { eventPlayback_ = p; }

 private:
  struct EventSlot {
    std::string name;
    Event<> event;
  };

  int SlotFor(const std::string& name);
  bool Raise(int slot);
  ClipBinding* BindingFor(const std::shared_ptr<const AnimationClip>& clip);
  void RecordPrefetchLines(const ClipBinding& binding);
  bool EventComing() const;

  // What every Advance and Prefetch(1) read, first (the lines Prefetch(0) asks for); the rest after.
  int prefetchCount_ = 0;
  int eventHintCount_ = 0;
  float lastStepDt_ = 0;  // the clip seconds of the last Step, to tell an event that is coming
  uint32_t recordedGeneration_ = 0;
  uint64_t epoch_ = 0;
  const ClipBinding* recorded_ = nullptr;  // the binding (and its generation) the lines belong to
  const void* statePrefetch_ = nullptr;
  const Playback* eventPlayback_ = nullptr;
  const void* eventSlotsLine_ = nullptr;  // the recorded binding's event slots, read when raising
  static constexpr int kPrefetchLines = 28;
  // the cache lines the last pose write touched: its binding, its parts, their handles and their
  // local poses
  const void* prefetchLines_[kPrefetchLines] = {};

  const void* eventHints_[kEventHints] = {};
  friend class AnimationSystem;
  AnimationSystem* system_ = nullptr;
  size_t systemSlot_ = 0;
  std::vector<std::unique_ptr<EventSlot>> slots_;
  std::vector<std::unique_ptr<ClipBinding>> bindings_;
};

}  // namespace engine
