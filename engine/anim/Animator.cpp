/*
 * Runs a controller's state machine over a single playback, play_. Setting parameters, Play and
 * Advance go through EnsureStarted, which adopts whatever the public controller field holds by
 * then; Adopt swaps the parameter arrays and Enter starts a state's clip. Advance fires a trigger,
 * steps the clip, follows next states with the time left over and writes the pose. floats_ and
 * triggers_ run parallel to the name lists of active_, so an index found in one controller is
 * meaningless in another.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// States left at the end of their clip within one frame, at most (a loop of empty states stops here).
constexpr int kMaxHopsPerFrame = 8;
}  // namespace

void Animator::SetController(AssetRef<AnimatorController> next) {
  controller = std::move(next);
  Adopt(controller.asset);
}

// Both halves of the field are set, so EnsureStarted later finds controller.asset equal to active_
// and does not adopt again.
void Animator::SetController(std::shared_ptr<const AnimatorController> next) {
  controller.name = next ? next->name : std::string();
  controller.asset = next;
  Adopt(std::move(next));
}

// The new arrays are built in locals while floats_ and triggers_ still match old, whose indices
// are needed to read them.
void Animator::Adopt(std::shared_ptr<const AnimatorController> next) {
  if (next == active_) return;
  std::shared_ptr<const AnimatorController> old = std::move(active_);
  std::vector<float> floats;
  std::vector<unsigned char> triggers;
  if (next) {
    floats = next->floatDefaults;
    triggers.assign(next->triggerNames.size(), 0);
    if (old) {
      for (size_t i = 0; i < floats.size(); ++i)
        if (int j = old->FindFloat(next->floatNames[i]); j >= 0) floats[i] = floats_[static_cast<size_t>(j)];
      for (size_t i = 0; i < triggers.size(); ++i)
        if (int j = old->FindTrigger(next->triggerNames[i]); j >= 0)
          triggers[i] = triggers_[static_cast<size_t>(j)];
    }
  }
  // Only the place within the current cycle is kept, not the cycles played: 0.5 s into a 2 s clip
  // gives 0.25, which starts a 4 s clip at 1 s.
  std::string oldState;
  float oldTime = 0;
  if (old && state_ >= 0) {
    oldState = old->states[static_cast<size_t>(state_)].name;
    const float len = play_.clip ? play_.clip->length : 0;
    oldTime = len > 0 ? play_.time / len : 0;
  }
  active_ = std::move(next);
  floats_ = std::move(floats);
  triggers_ = std::move(triggers);
  // The array was replaced, so the address given for prefetching must be renewed.
  SetStatePrefetch(floats_.empty() ? nullptr : floats_.data());
  setTriggers_ = static_cast<int>(std::count(triggers_.begin(), triggers_.end(), 1));
  state_ = -1;
  if (!active_) {
    Clear(play_);
    return;
  }
  const int same = oldState.empty() ? -1 : active_->FindState(oldState);
  if (same >= 0)
    Enter(same, oldTime);
  else
    Enter(active_->defaultState, 0);
}

// Catches a controller assigned straight to the public field, without SetController.
bool Animator::EnsureStarted() {
  if (controller.asset != active_) Adopt(controller.asset);
  return active_ && state_ >= 0;
}

void Animator::OnEnable() {
  AnimationPlayer::OnEnable();
  EnsureStarted();
}

// The variant parameter is read here only, so changing it later picks another clip only when the
// state is entered again.
void Animator::Enter(int state, float normalizedTime) {
  state_ = state;
  const AnimatorController::State& s = active_->states[static_cast<size_t>(state)];
  std::shared_ptr<const AnimationClip> clip;
  if (!s.clips.empty()) {
    size_t index = 0;
    if (s.variantParameter >= 0 && s.clips.size() > 1) {
      const float v = floats_[static_cast<size_t>(s.variantParameter)];
      const float last = static_cast<float>(s.clips.size() - 1);
      // Clamped, then truncated: with three clips 1.7 picks 1, 5 picks 2 and -1 picks 0. NaN and
      // infinities fall back to 0, as converting them to an index is undefined.
      if (std::isfinite(v)) index = static_cast<size_t>(std::clamp(v, 0.0f, last));
    }
    clip = s.clips[index];
  }
  // A state with a next state plays its clip once even if the clip loops, since a looping one
  // would never report Finished.
  const bool loop = clip && clip->loop && s.next < 0;
  const float len = clip ? clip->length : 0;
  Begin(play_, std::move(clip), loop, normalizedTime * len);
}

// Transitions that do not match leave their trigger set. setTriggers_ counts the set flags, so
// frames without any skip the search.
bool Animator::FireTrigger() {
  if (setTriggers_ == 0) return false;
  for (const auto& t : active_->transitions) {
    if (!triggers_[static_cast<size_t>(t.trigger)]) continue;
    if (!t.from.empty() && std::find(t.from.begin(), t.from.end(), state_) == t.from.end()) continue;
    if (!t.toSelf && t.to == state_) continue;
    triggers_[static_cast<size_t>(t.trigger)] = 0;
    --setTriggers_;
    Enter(t.to, 0);
    return true;
  }
  return false;
}

void Animator::Advance(float dt) {
  if (!EnsureStarted()) return;
  FireTrigger();
  float speedNow = CurrentSpeed();
  float clipDt = dt * speedNow;
  // Leftover time is carried in real seconds because states differ in speed: at speed 2, 0.1 clip
  // seconds left are 0.05 real ones, or 0.025 clip seconds in a next state of speed 0.5.
  for (int hops = 0;;) {
    const StepResult r = Step(play_, clipDt);
    // Must come before any member is read, as the object no longer exists.
    if (r == StepResult::Gone) return;
    if (r == StepResult::Interrupted) {
      if (!IsAlive() || !IsActiveAndEnabled()) return;
      break;  // a handler started another state: it shows from its start
    }
    const int next = active_->states[static_cast<size_t>(state_)].next;
    if (r != StepResult::Finished || next < 0 || hops >= kMaxHopsPerFrame) break;
    const float realLeft = speedNow > 0 ? clipDt / speedNow : 0;
    Enter(next, 0);
    ++hops;
    speedNow = CurrentSpeed();
    clipDt = realLeft * speedNow;
  }
  Apply(play_);
}

void Animator::SetTrigger(std::string_view name) {
  if (!EnsureStarted()) return;
  const int i = active_->FindTrigger(name);
  // Setting a trigger twice must not count twice, or setTriggers_ would never return to 0.
  if (i < 0 || triggers_[static_cast<size_t>(i)]) return;
  triggers_[static_cast<size_t>(i)] = 1;
  ++setTriggers_;
}

void Animator::ResetTrigger(std::string_view name) {
  if (!EnsureStarted()) return;
  const int i = active_->FindTrigger(name);
  if (i < 0 || !triggers_[static_cast<size_t>(i)]) return;
  triggers_[static_cast<size_t>(i)] = 0;
  --setTriggers_;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  if (!active_) return false;
  const int i = active_->FindTrigger(name);
  return i >= 0 && triggers_[static_cast<size_t>(i)];
}

void Animator::SetFloat(std::string_view name, float value) {
  if (!EnsureStarted()) return;
  const int i = active_->FindFloat(name);
  if (i >= 0) floats_[static_cast<size_t>(i)] = value;
}

void Animator::SetFloat(FloatKey& key, float value) {
  if (!EnsureStarted()) return;
  // Neither ordering before the other means the same owner. A failed lookup is cached too, so an
  // unknown name costs one search per controller.
  if (key.controller_.owner_before(active_) || active_.owner_before(key.controller_)) {
    key.index_ = active_->FindFloat(key.name_);
    key.controller_ = active_;
  }
  if (key.index_ >= 0) floats_[static_cast<size_t>(key.index_)] = value;
}

int Animator::ParameterAddresses(const void* out[3]) const {
  int n = 0;
  out[n++] = &controller;
  out[n++] = &state_;
  if (!floats_.empty()) out[n++] = floats_.data();
  return n;
}

float Animator::GetFloat(std::string_view name) const {
  if (!active_) return 0;
  const int i = active_->FindFloat(name);
  return i >= 0 ? floats_[static_cast<size_t>(i)] : 0.0f;
}

bool Animator::HasParameter(std::string_view name) const {
  return active_ && (active_->FindFloat(name) >= 0 || active_->FindTrigger(name) >= 0);
}

bool Animator::Play(std::string_view stateName, float normalizedTime) {
  if (!EnsureStarted()) return false;
  const int s = active_->FindState(stateName);
  if (s < 0) return false;
  Enter(s, normalizedTime);
  return true;
}

const std::string& Animator::CurrentStateName() const {
  static const std::string kNone;
  if (!active_ || state_ < 0) return kNone;
  return active_->states[static_cast<size_t>(state_)].name;
}

float Animator::NormalizedTime() const {
  if (state_ < 0) return 0;
  const float len = play_.clip ? play_.clip->length : 0;
  // A clip without length has no fraction to give, so only 0 or 1 is reported.
  if (len <= 0) return play_.finished ? 1.0f : 0.0f;
  return static_cast<float>(play_.total / len);
}

float Animator::CurrentSpeed() const {
  if (!active_ || state_ < 0) return 0;
  const AnimatorController::State& s = active_->states[static_cast<size_t>(state_)];
  float v = speed * s.speed;
  if (s.speedParameter >= 0) v *= floats_[static_cast<size_t>(s.speedParameter)];
  // NaN, infinite and negative products all count as standing still.
  return std::isfinite(v) && v > 0 ? v : 0.0f;
}

}  // namespace engine
