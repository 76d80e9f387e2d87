#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/Assets.h"

namespace engine {

// Plays an AnimatorController on its object: the current state's clip moves the object's parts and
// raises the clip's events to the handlers registered on this animator (see AnimationPlayer).
//
// Parameters: floats (SetFloat/GetFloat) and triggers (SetTrigger/ResetTrigger); names the
// controller does not have are ignored (reads give 0). A trigger stays set until a transition uses it
// or it is reset, so one set while no transition may fire waits for one that can. Once per frame,
// before playback moves on, the first transition (in the controller's order) whose trigger is set and
// whose "from" holds fires: its trigger is consumed and its state starts at once (no cross-fade);
// at most one trigger transition fires per frame. A state left at the end of its clip ("next") hands
// the rest of the frame's time to the next state.
//
// The animator starts in the controller's default state when it first plays; it keeps its state and
// parameters while disabled. Parts keep the last value written when a state stops animating them.
class Animator : public AnimationPlayer {
 public:
  // A float parameter's name with its place in the controller, looked up on its first use with a
  // controller (and again after a swap): for callers that set a parameter every step. The name must
  // outlive the key (a string literal or a constant).
  class FloatKey {
   public:
    explicit FloatKey(std::string_view name) : name_(name) {}
    std::string_view Name() const { return name_; }

   private:
    friend class Animator;
    std::string_view name_;
    // the controller index_ was found in (held weakly: a later controller at the same address is
    // still a different one)
    std::weak_ptr<const AnimatorController> controller_;
    int index_ = -1;
  };

  AssetRef<AnimatorController> controller;
  float speed = 1;  // multiplies every state's playback speed

 private:
  // What every Advance reads, next to the two fields above: the first
  // AnimationPlayer::kSubclassPrefetchBytes of the animator's own fields are asked for ahead.
  std::shared_ptr<const AnimatorController> active_;
  std::vector<float> floats_;
  int setTriggers_ = 0;
  int state_ = -1;
  Playback play_;
  std::vector<unsigned char> triggers_;

 public:
  template <class F>
  static void Describe(F& f) {
    f.Field("controller", &Animator::controller);
    f.Field("speed", &Animator::speed);
    f.Field("unscaledTime", &Animator::unscaledTime);
  }

  // Swaps the controller. Float parameters and set triggers carry over where the new controller has
  // the same name (others start at their defaults); when it has a state of the current state's name
  // the animator goes on there at the same normalised time, otherwise it starts its default state.
  void SetController(AssetRef<AnimatorController> next);
  void SetController(std::shared_ptr<const AnimatorController> next);
  const AnimatorController* Controller() const { return active_.get(); }

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  // The same as SetFloat(key.Name(), value), without the lookup by name once the key knows the place.
  void SetFloat(FloatKey& key, float value);
  float GetFloat(std::string_view name) const;
  // Where a parameter write reads and writes (the controllers, the parameters' list and their
  // values), for the read-ahead hints of callers that set parameters on many animators: fills up to
  // three addresses, returns how many.
  int ParameterAddresses(const void* out[3]) const;
  bool HasParameter(std::string_view name) const;

  // Starts a state at once (at a normalised time of its clip); false when there is no such state.
  bool Play(std::string_view stateName, float normalizedTime = 0);

  // The current state ("" before the animator has a controller).
  const std::string& CurrentStateName() const;
  bool IsInState(std::string_view stateName) const { return state_ >= 0 && CurrentStateName() == stateName; }
  // Time in the state over its clip's length: the integer part counts the cycles of a looping clip; a
  // one-shot clip ends at 1.
  float NormalizedTime() const;
  // The clip the current state plays (for a state with variants, the one picked), or null.
  const AnimationClip* CurrentClip() const { return play_.clip.get(); }
  // The playback speed the current state has now (all factors, never negative).
  float CurrentSpeed() const;

  Animator() { SetEventPlayback(&play_); }

  void Advance(float dt) override;
  void OnEnable() override;

 private:
  void Adopt(std::shared_ptr<const AnimatorController> next);
  bool EnsureStarted();
  void Enter(int state, float normalizedTime);
  bool FireTrigger();
};

}  // namespace engine
