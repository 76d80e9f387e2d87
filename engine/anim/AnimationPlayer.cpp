#include "engine/anim/AnimationPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimationTarget.h"
#include "engine/anim/ClipBinding.h"
#include "engine/scene/GameObject.h"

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
  EventSlot& slot = *slots_[static_cast<size_t>(SlotFor(name))];
  const uint64_t id = ++nextHandlerId_;
  slot.handlers.push_back({id, std::make_shared<const std::function<void()>>(std::move(fn))});
  return {id};
}

void AnimationPlayer::RemoveEventHandler(Subscription& subscription) {
  if (!subscription) return;
  for (auto& slot : slots_)
    for (auto& h : slot->handlers)
      if (h.id == subscription.id) {
        h.id = 0;
        h.fn.reset();  // a handler running right now keeps its own copy
        dirty_ = true;
      }
  subscription.id = 0;
  if (raising_ == 0 && dirty_) Compact();
}

int AnimationPlayer::EventHandlerCount(std::string_view name) const {
  int n = 0;
  for (const auto& slot : slots_)
    if (slot->name == name)
      for (const auto& h : slot->handlers) n += h.id != 0;
  return n;
}

void AnimationPlayer::Compact() {
  for (auto& slot : slots_) std::erase_if(slot->handlers, [](const Handler& h) { return h.id == 0; });
  dirty_ = false;
}

// Returns false when a handler destroyed the player (nothing of it may be touched then).
bool AnimationPlayer::Raise(int slotIndex) {
  if (slotIndex < 0) return true;
  EventSlot* slot = slots_[static_cast<size_t>(slotIndex)].get();
  if (slot->handlers.empty()) return true;
  Ref<AnimationPlayer> self(this);
  ++raising_;
  // handlers added while raising are first called on the next raise
  const size_t n = slot->handlers.size();
  for (size_t i = 0; i < n; ++i) {
    if (slot->handlers[i].id == 0) continue;
    const std::shared_ptr<const std::function<void()>> fn = slot->handlers[i].fn;
    (*fn)();
    if (!self) return false;
  }
  --raising_;
  if (raising_ == 0 && dirty_) Compact();
  return true;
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
  if (!p.clip) {
    p.finished = true;  // a state without a clip is over at once
    return StepResult::Finished;
  }
  const AnimationClip& clip = *p.clip;
  const float len = clip.length;
  const uint64_t epoch = epoch_;
  // raises the cycle's events up to time t; false when interrupted
  auto raiseUpTo = [&](float t) {
    while (static_cast<size_t>(p.nextEvent) < clip.events.size() &&
           clip.events[static_cast<size_t>(p.nextEvent)].time <= t) {
      const size_t i = static_cast<size_t>(p.nextEvent++);
      if (!Raise(p.binding->eventSlots[i])) return false;
      if (!StillRunning(epoch)) return false;
    }
    return true;
  };
  int cycles = 0;
  for (;;) {
    if (p.finished) return StepResult::Finished;
    const float target = p.time + dt;
    if (target < len) {
      if (!raiseUpTo(target)) return StepResult::Interrupted;
      p.time = target;
      p.total += dt;
      dt = 0;
      return StepResult::Running;
    }
    const float used = len - p.time;
    if (!raiseUpTo(len)) return StepResult::Interrupted;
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
  const uint64_t epoch = epoch_;
  Ref<AnimationPlayer> self(this);
  for (ClipBinding::Part& part : p.binding->parts) {
    Transform* t = part.transform.Get();
    if (!t) continue;
    const AnimationClip::Curve& curve = *part.curve;
    float v[4] = {0, 0, 0, 0};
    curve.Sample(p.time, v, part.hint);
    switch (curve.kind) {
      case AnimatedProperty::Position: {
        const Vec3 x(v[0], v[1], v[2]);
        if (t->LocalPosition() != x) t->SetLocalPosition(x);
        break;
      }
      case AnimatedProperty::Scale: {
        const Vec3 x(v[0], v[1], v[2]);
        if (t->LocalScale() != x) t->SetLocalScale(x);
        break;
      }
      case AnimatedProperty::Rotation: {
        // unchanged angles and nobody else turned the part: nothing to write
        if (part.written && v[0] == part.last[0] && v[1] == part.last[1] && v[2] == part.last[2] &&
            t->LocalRotation() == part.lastRotation)
          break;
        t->SetLocalEulerAngles(Vec3(v[0], v[1], v[2]));
        std::copy(v, v + 3, part.last);
        part.lastRotation = t->LocalRotation();
        part.written = true;
        break;
      }
      case AnimatedProperty::Active: {
        const bool on = v[0] >= 0.5f;
        GameObject& go = t->GetGameObject();
        if (go.ActiveSelf() == on) break;
        go.SetActive(on);  // runs enable hooks, which may do anything
        if (!self || !StillRunning(epoch)) return false;
        break;
      }
      case AnimatedProperty::Custom:
        if (part.component) part.target->ApplyAnimated(curve.property, v, curve.width);
        break;
    }
  }
  return true;
}

}  // namespace engine
