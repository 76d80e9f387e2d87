#include "engine/anim/AnimationPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimationTarget.h"
#include "engine/anim/ClipBinding.h"
#include "engine/core/Prefetch.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRoles.h"

namespace engine {

AnimationPlayer::AnimationPlayer() = default;

AnimationPlayer::~AnimationPlayer() {
  if (system_) system_->Remove(*this);
}

void AnimationPlayer::OnEnable() {
  AnimationSystem::Of(GetWorld()).Add(*this);
}

void AnimationPlayer::OnDisable() {
  if (system_) system_->Remove(*this);
}

// ---- events ------------------------------------------------------------------------------------

int AnimationPlayer::SlotFor(const std::string& name) {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i]->name == name) return static_cast<int>(i);
  auto slot = std::make_unique<EventSlot>();
  slot->name = name;
  slots_.push_back(std::move(slot));
  return static_cast<int>(slots_.size() - 1);
}

Subscription AnimationPlayer::AddEventHandler(std::string name, std::function<void()> fn) {
  if (!fn) return {};
  return slots_[static_cast<size_t>(SlotFor(name))]->event.Subscribe(std::move(fn));
}

void AnimationPlayer::RemoveEventHandler(Subscription& subscription) {
  subscription.Reset();
}

int AnimationPlayer::EventHandlerCount(std::string_view name) const {
  int n = 0;
  for (const auto& slot : slots_)
    if (slot->name == name) n += static_cast<int>(slot->event.Count());
  return n;
}

// Returns false when a handler destroyed the player (nothing of it may be touched then; its events
// call nobody else once it is gone).
bool AnimationPlayer::Raise(int slotIndex) {
  if (slotIndex < 0) return true;
  Ref<AnimationPlayer> self(this);
  // handlers added while raising are first called on the next raise
  slots_[static_cast<size_t>(slotIndex)]->event.Invoke();
  return static_cast<bool>(self);
}

bool AnimationPlayer::StillRunning(uint64_t epoch) const {
  return epoch_ == epoch && IsAlive() && IsActiveAndEnabled();
}

// ---- playback ----------------------------------------------------------------------------------

ClipBinding* AnimationPlayer::BindingFor(const std::shared_ptr<const AnimationClip>& clip) {
  for (auto& b : bindings_)
    if (b->clip == clip) {
      if (b->missing || b->Stale()) b->Resolve(GetGameObject());
      return b.get();
    }
  auto b = std::make_unique<ClipBinding>();
  b->clip = clip;
  b->Resolve(GetGameObject());
  b->eventSlots.reserve(clip->events.size());
  for (const auto& e : clip->events) b->eventSlots.push_back(SlotFor(e.name));
  bindings_.push_back(std::move(b));
  return bindings_.back().get();
}

void AnimationPlayer::Rebind() {
  for (auto& b : bindings_) b->Resolve(GetGameObject());
}

void AnimationPlayer::Prefetch(int stage) const {
  if (stage == 0) {
    // the lines up to the recorded ones, then the subclass's first fields
    const char* self = reinterpret_cast<const char*>(this);
    const char* recordedEnd = reinterpret_cast<const char*>(prefetchLines_ + kPrefetchLines);
    for (const char* at = self; at < recordedEnd; at += 64) engine::Prefetch(at);
    engine::Prefetch(recordedEnd - 1);
    const char* own = self + sizeof(AnimationPlayer);
    for (size_t at = 0; at < kSubclassPrefetchBytes; at += 64) engine::Prefetch(own + at);
    engine::Prefetch(own + kSubclassPrefetchBytes - 1);
    return;
  }
  // the subclass's state
  if (statePrefetch_) engine::Prefetch(statePrefetch_);
  // the addresses may belong to parts destroyed since: asking for them is harmless
  for (int i = 0; i < prefetchCount_; ++i) engine::PrefetchForWrite(prefetchLines_[i]);
  if (eventHintCount_ > 0 && EventComing()) {
    // raising reads the handle block and the event slots too
    engine::PrefetchForWrite(LivenessToken());
    if (eventSlotsLine_) engine::Prefetch(eventSlotsLine_);
    for (int i = 0; i < eventHintCount_; ++i) engine::PrefetchForWrite(eventHints_[i]);
  }
}

void AnimationPlayer::SetEventPrefetch(const void* const* addresses, int count) {
  eventHintCount_ = 0;
  for (int i = 0; i < count && eventHintCount_ < kEventHints; ++i) {
    const auto line = reinterpret_cast<uintptr_t>(addresses[i]) & ~uintptr_t{63};
    if (std::find(eventHints_, eventHints_ + eventHintCount_, reinterpret_cast<const void*>(line)) ==
        eventHints_ + eventHintCount_)
      eventHints_[eventHintCount_++] = reinterpret_cast<const void*>(line);
  }
}

// An event lies within about two of the last steps ahead (a guess: it only decides a read-ahead).
bool AnimationPlayer::EventComing() const {
  const Playback* p = eventPlayback_;
  if (!p || !p->clip || p->finished) return false;
  const auto& events = p->clip->events;
  if (events.empty()) return false;
  const float ahead = p->time + 2.0f * lastStepDt_;
  if (static_cast<size_t>(p->nextEvent) < events.size() &&
      events[static_cast<size_t>(p->nextEvent)].time <= ahead)
    return true;
  return p->loop && p->clip->length > 0 && ahead >= p->clip->length &&
         events.front().time <= ahead - p->clip->length;
}

void AnimationPlayer::RecordPrefetchLines(const ClipBinding& binding) {
  recorded_ = &binding;
  recordedGeneration_ = binding.generation;
  prefetchCount_ = 0;
  auto add = [&](const void* address) {
    const auto line = reinterpret_cast<uintptr_t>(address) & ~uintptr_t{63};
    for (int i = 0; i < prefetchCount_; ++i)
      if (reinterpret_cast<uintptr_t>(prefetchLines_[i]) == line) return;
    if (prefetchCount_ < kPrefetchLines)
      prefetchLines_[prefetchCount_++] = reinterpret_cast<const void*>(line);
  };
  // the binding itself (where its parts are), and its parts; the event slots are asked for only when
  // an event is coming
  add(&binding.parts);
  add(&binding.generation);
  eventSlotsLine_ = binding.eventSlots.empty() ? nullptr : binding.eventSlots.data();
  if (!binding.parts.empty()) {
    const char* first = reinterpret_cast<const char*>(binding.parts.data());
    const char* end = reinterpret_cast<const char*>(binding.parts.data() + binding.parts.size());
    for (const char* at = first; at < end; at += 64) add(at);
    add(end - 1);
  }
  for (const ClipBinding::Part& part : binding.parts) {
    const Transform* t = part.transform.Get();
    if (!t) continue;
    add(t->LivenessToken());
    const void* pose[3];
    const int n = t->LocalPoseAddresses(pose);
    for (int k = 0; k < n; ++k) add(pose[k]);
  }
}
void AnimationPlayer::Begin(Playback& p, std::shared_ptr<const AnimationClip> clip, bool loop, float time) {
  ++epoch_;
  p = Playback{};
  p.clip = std::move(clip);
  p.loop = loop;
  if (!p.clip) return;
  p.binding = BindingFor(p.clip);
  const float len = p.clip->length;
  if (!std::isfinite(time) || time < 0) time = 0;
  if (time > len) time = loop && len > 0 ? std::fmod(time, len) : len;
  p.time = time;
  p.total = time;
  const auto& events = p.clip->events;
  p.nextEvent = static_cast<int>(
      std::lower_bound(events.begin(), events.end(), time,
                       [](const AnimationClip::EventKey& e, float t) { return e.time < t; }) -
      events.begin());
}

void AnimationPlayer::Clear(Playback& p) {
  ++epoch_;
  p = Playback{};
}

AnimationPlayer::StepResult AnimationPlayer::Step(Playback& p, float& dt) {
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  lastStepDt_ = dt;
  if (!p.clip) {
    p.finished = true;  // a state without a clip is over at once
    return StepResult::Finished;
  }
  const AnimationClip& clip = *p.clip;
  const float len = clip.length;
  const uint64_t epoch = epoch_;
  // raises the cycle's events up to time t: Running, or how it was interrupted
  auto raiseUpTo = [&](float t) {
    while (static_cast<size_t>(p.nextEvent) < clip.events.size() &&
           clip.events[static_cast<size_t>(p.nextEvent)].time <= t) {
      const size_t i = static_cast<size_t>(p.nextEvent++);
      if (!Raise(p.binding->eventSlots[i])) return StepResult::Gone;
      if (!StillRunning(epoch)) return StepResult::Interrupted;
    }
    return StepResult::Running;
  };
  int cycles = 0;
  for (;;) {
    if (p.finished) return StepResult::Finished;
    const float target = p.time + dt;
    if (target < len) {
      if (const StepResult r = raiseUpTo(target); r != StepResult::Running) return r;
      p.time = target;
      p.total += dt;
      dt = 0;
      return StepResult::Running;
    }
    const float used = len - p.time;
    if (const StepResult r = raiseUpTo(len); r != StepResult::Running) return r;
    p.total += used;
    dt = std::max(0.0f, dt - used);
    if (!p.loop || len <= 0) {
      p.time = len;
      p.finished = true;
      return StepResult::Finished;
    }
    p.time = 0;
    p.nextEvent = 0;
    if (++cycles >= kMaxCyclesPerFrame && dt >= len) {
      const float skipped = std::floor(dt / len) * len;
      dt -= skipped;
      p.total += skipped;
    }
  }
}

bool AnimationPlayer::Apply(Playback& p) {
  if (!p.binding) return true;
  if (recorded_ != p.binding || recordedGeneration_ != p.binding->generation) RecordPrefetchLines(*p.binding);
  const uint64_t epoch = epoch_;
  for (ClipBinding::Part& part : p.binding->parts) {
    Transform* t = part.transform.Get();
    if (!t) continue;
    const AnimationClip::Curve& curve = *part.curve;
    const AnimationClip::Curve::Sampled& sampled = curve.SampleShared(p.time, part.hint);
    // a copy: what the writes below run (enable hooks) may sample the curve again
    float v[4];
    std::copy(sampled.values, sampled.values + 4, v);
    switch (curve.kind) {
      case AnimatedProperty::Position: {
        const Vec3 x(v[0], v[1], v[2]);
        if (t->LocalPosition() != x) t->SetLocalPosition(x);
        break;
      }
      case AnimatedProperty::Scale: {
        const Vec3 x(v[0], v[1], v[2]);
        if (t->LocalScale() == x) break;
        // an interface element laid out before scales as a move of its own, not a change of the whole
        // layout (the same write, told to the layout)
        if (t->LaidOut())
          if (auto* rect = FindUiComponent<RectTransform>(t->GetGameObject(), Component::kUiRectTransform)) {
            rect->SetLocalScale(x);
            break;
          }
        t->SetLocalScale(x);
        break;
      }
      case AnimatedProperty::Rotation:
        // written only when it differs (also when somebody else turned the part since)
        t->SetNormalizedLocalRotation(Quat(sampled.rotation));
        break;
      case AnimatedProperty::Active: {
        const bool on = v[0] >= 0.5f;
        GameObject& go = t->GetGameObject();
        if (go.ActiveSelf() == on) break;
        Ref<AnimationPlayer> self(this);
        go.SetActive(on);  // runs enable hooks, which may do anything
        if (!self || !StillRunning(epoch)) return false;
        break;
      }
      case AnimatedProperty::Custom:
        if (part.custom >= 0) {
          const ClipBinding::Target& target = p.binding->targets[static_cast<size_t>(part.custom)];
          if (target.component) target.target->ApplyAnimated(curve.property, v, curve.width);
        }
        break;
    }
  }
  return true;
}

}  // namespace engine
