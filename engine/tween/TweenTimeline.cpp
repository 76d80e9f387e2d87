/*
 * Moves tweens and sequences to a position on their own timelines and writes the resulting values.
 * Advance picks the path by kind: AdvanceValue captures start values once, then Render turns the
 * position into a loop and a progress, which Apply writes to the target. AdvanceSequence turns its
 * position into a time within one loop and passes it to the children through Advance, so sequences
 * can nest. What has already happened is read from elapsed, started and atEnd in the record. A
 * callback may kill the tween that raised it, so Alive is checked before work on the record goes
 * on.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenRecord.h"

namespace engine {

using detail::kNoTween;
using detail::TargetKind;
using detail::TweenChild;
using detail::TweenKind;
using detail::TweenProperty;
using detail::TweenRecord;
using detail::TweenState;

using detail::Busy;
using detail::Xyz;

// ---- the timeline -------------------------------------------------------------------------------

float TweenManager::Eased(const TweenRecord& r, float progress) const {
  return r.useCurve ? r.curve.Evaluate(progress) : Evaluate(r.ease, progress);
}

void TweenManager::Capture(TweenRecord& r) {
  // A custom tween may have a target that is no Transform, so only the other properties cast it.
  Transform* tr = r.property == TweenProperty::Custom ? nullptr : static_cast<Transform*>(r.target.Get());
  Vec4 current(0);
  switch (r.property) {
    case TweenProperty::Custom:
      if (r.get) current = r.get();
      break;
    case TweenProperty::Position:
    case TweenProperty::Jump:
      current = Vec4(tr->Position(), 0);
      break;
    case TweenProperty::LocalPosition:
      current = Vec4(tr->LocalPosition(), 0);
      break;
    case TweenProperty::LocalScale:
      current = Vec4(tr->LocalScale(), 0);
      break;
    case TweenProperty::Rotation:
    case TweenProperty::LocalRotation: {
      const Quat q = r.property == TweenProperty::Rotation ? tr->Rotation() : tr->LocalRotation();
      // The end value is the whole change here. Apply adds it in steps, and applied remembers how
      // much is already in the rotation.
      if (r.rotateMode == RotateMode::LocalAdditive) {
        r.start = Vec4(0);
        r.change = r.endArg;
        r.applied = Vec4(0);
        return;
      }
      if (r.rotateMode == RotateMode::Shortest) {
        r.startRotation = r.hasFrom ? math::EulerToQuat(Xyz(r.fromArg)) : q;
        const Vec3 startEuler = math::QuatToEuler(r.startRotation);
        const Vec3 endEuler = r.relative ? startEuler + Xyz(r.endArg) : Xyz(r.endArg);
        // The turn is expressed in the start rotation's own frame, because Apply multiplies it on
        // the right.
        Quat delta = glm::inverse(r.startRotation) * math::EulerToQuat(endEuler);
        // A quaternion and its negative are the same rotation; w >= 0 picks the turn of at most
        // 180 degrees. A 270 degree turn becomes 90 degrees the other way.
        if (delta.w < 0) delta = -delta;
        // Rounding can push w just past 1, where acos gives NaN.
        const float w = math::Clamp(delta.w, -1.0f, 1.0f);
        const float s = std::sqrt(std::max(0.0f, 1.0f - w * w));
        r.angle = 2.0f * std::acos(w);
        // With almost no turn the division would blow up; any unit axis serves, as the angle is
        // about zero.
        r.axis = s > 1e-6f ? Vec3(delta.x, delta.y, delta.z) / s : Vec3(0, 1, 0);
        return;
      }
      current = Vec4(math::QuatToEuler(q), 0);
      break;
    }
  }
  r.start = r.hasFrom ? r.fromArg : current;
  // From 2 with an end value of 5, the change is 3, or 5 when relative, which ends at 7.
  r.change = r.relative ? r.endArg : r.endArg - r.start;
}

// loopsAdded shifts the value by whole changes: start 0, change 10, eased 0.5 and loopsAdded 2
// write 25.
void TweenManager::Apply(TweenRecord& r, float eased, float loopsAdded) {
  const float k = eased + loopsAdded;
  if (r.property == TweenProperty::Custom) {
    if (r.set) r.set(r.start + r.change * k);
    return;
  }
  Transform* tr = static_cast<Transform*>(r.target.Get());
  if (!tr) return;
  const Vec3 v = Xyz(r.start + r.change * k);
  switch (r.property) {
    case TweenProperty::Position:
      tr->SetPosition(v);
      break;
    case TweenProperty::LocalPosition:
      tr->SetLocalPosition(v);
      break;
    case TweenProperty::LocalScale:
      tr->SetLocalScale(v);
      break;
    case TweenProperty::Jump: {
      // Each jump is a parabola over its share of the way. With two jumps, eased 0.25 gives f =
      // 0.5, the full jumpPower; at eased 1, f wraps to 0 and the target lands.
      float f = math::Clamp01(eased) * static_cast<float>(r.jumpCount);
      f -= std::floor(f);
      tr->SetPosition(v + Vec3(0, r.jumpPower * 4.0f * f * (1.0f - f), 0));
      break;
    }
    case TweenProperty::Rotation:
    case TweenProperty::LocalRotation: {
      const bool world = r.property == TweenProperty::Rotation;
      if (r.rotateMode == RotateMode::LocalAdditive) {
        // Only the difference since the last call is added, so rotation written by others in
        // between is kept.
        const Vec4 step = r.change * k - r.applied;
        r.applied = r.change * k;
        tr->SetLocalRotation(tr->LocalRotation() * math::EulerToQuat(Xyz(step)));
        break;
      }
      const Quat q = r.rotateMode == RotateMode::Shortest
                         ? r.startRotation * glm::angleAxis(r.angle * k, r.axis)
                         : math::EulerToQuat(v);
      if (world)
        tr->SetRotation(q);
      else
        tr->SetLocalRotation(q);
      break;
    }
    case TweenProperty::Custom:
      break;
  }
}

// With delay 1, duration 2 and 3 loops, position 4 gives q = 3: loop 1 at progress 0.5.
void TweenManager::Render(TweenRecord& r, double pos) {
  const double q = std::max(0.0, pos - r.delay);
  double loop = 0;
  float progress = 1.0f;
  if (r.duration > 0) {
    loop = std::floor(q / r.duration);
    // The exact end belongs to the last loop at progress 1, not to the start of a loop that
    // doesn't exist.
    if (!r.Endless() && loop >= r.loops) loop = r.loops - 1;
    progress = math::Clamp01(static_cast<float>((q - loop * r.duration) / r.duration));
  } else if (!r.Endless()) {
    // Without a duration the tween shows its final state at once; a yoyo of two loops thus ends on
    // its start value.
    loop = r.loops - 1;
  }
  // Progress is flipped before easing, so the way back retraces the same curve.
  if (r.loopType == LoopType::Yoyo && std::fmod(loop, 2.0) == 1.0) progress = 1.0f - progress;
  const float added = r.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f;
  Apply(r, Eased(r, progress), added);
}

void TweenManager::Advance(uint32_t index, double pos, bool fire) {
  if (records_[index].kind == TweenKind::Sequence)
    AdvanceSequence(index, pos, fire);
  else
    AdvanceValue(index, pos, fire);
}

// Callback records come through here too; they skip Capture and Render and only raise their
// callbacks.
void TweenManager::AdvanceValue(uint32_t index, double pos, bool fire) {
  TweenRecord& r = records_[index];
  if (r.state != TweenState::Alive) return;
  if (!TargetAlive(r)) {
    EndQuietly(index);
    return;
  }
  const double full = r.Full();
  pos = std::min(pos, full);
  const double old = r.elapsed;

  if (pos < r.delay) {  // before the start (moving back inside a sequence)
    // Puts the start value back once, so the target isn't left partway when the sequence moves to
    // before this tween.
    if (r.started && old >= r.delay && r.kind == TweenKind::Value) Render(r, r.delay);
    r.elapsed = pos;
    r.atEnd = false;
    return;
  }
  // Nothing here clears started, so a replay in a later loop keeps the first start values and
  // doesn't raise onStart again.
  if (!r.started) {
    r.started = true;
    if (r.kind == TweenKind::Value) Capture(r);
    if (fire && r.onStart) {
      r.onStart();
      if (!Alive(index)) return;
    }
  }
  r.elapsed = pos;
  if (r.kind == TweenKind::Value) {
    Render(r, pos);
    if (fire && r.onUpdate) {
      r.onUpdate();
      if (!Alive(index)) return;
    }
  }
  // ends of the loops passed on the way (the last one is the completion below)
  if (fire && pos > old && r.duration > 0 && r.onStepComplete) {
    // Going from 0.5 to 2.5 with duration 1 and no delay visits k = 1 and 2.
    const double from = std::max(old, static_cast<double>(r.delay)) - r.delay;
    const double to = pos - r.delay;
    for (double k = std::floor(from / r.duration) + 1; k <= std::floor(to / r.duration); ++k) {
      if (!r.Endless() && k >= r.loops) break;
      r.onStepComplete();
      if (!Alive(index)) return;
    }
  }
  if (pos < full) {
    r.atEnd = false;
    return;
  }
  if (r.atEnd) return;
  // Set even when callbacks are off, so reaching the end silently also keeps a later call there
  // from raising the completion.
  r.atEnd = true;
  if (!fire) return;
  if (r.kind == TweenKind::Value && r.onStepComplete) {
    r.onStepComplete();
    if (!Alive(index)) return;
  }
  if (r.onComplete) r.onComplete();
}

void TweenManager::AdvanceSequence(uint32_t index, double pos, bool fire) {
  TweenRecord& r = records_[index];
  if (r.state != TweenState::Alive) return;
  if (!TargetAlive(r)) {
    EndQuietly(index);
    return;
  }
  if (!r.started && r.Endless() && r.duration <= 0) r.loops = 1;  // nothing to repeat
  const double full = r.Full();
  pos = std::min(pos, full);
  double old = r.elapsed;

  if (pos < r.delay) {
    // Children go back to their start values only if the sequence had got past its delay.
    if (r.started && old >= r.delay) ResetChildren(index);
    r.elapsed = pos;
    r.atEnd = false;
    return;
  }
  if (!r.started) {
    r.started = true;
    if (fire && r.onStart) {
      r.onStart();
      if (!Alive(index)) return;
    }
  }
  if (pos < old) {  // backwards (inside a yoyo): replay from the start without callbacks
    ResetChildren(index);
    // A position before the start makes loopAt give 0, so the replay walks every loop again.
    old = -1;
    fire = false;
  }

  const double length = r.duration;
  const bool yoyo = r.loopType == LoopType::Yoyo;
  // With length 2 and 3 loops, q = 2 is already loop 1, while q = 6 stays in loop 2, the last.
  auto loopAt = [&](double q) {
    if (length <= 0 || q <= 0) return 0.0;
    double k = std::floor(q / length);
    if (!r.Endless() && k >= r.loops) k = r.loops - 1;
    return k;
  };
  auto odd = [](double k) { return std::fmod(k, 2.0) == 1.0; };

  double loop = loopAt(old - r.delay);
  const double target = loopAt(pos - r.delay);
  // Each loop passed is played to its end, so a long step skips no child. With length 1, going
  // from 0.5 to 2.25 finishes loops 0 and 1, then places the children at 0.25.
  while (loop < target) {
    const bool back = yoyo && odd(loop);
    MoveChildren(index, back ? 0.0 : length, fire, back);
    if (!Alive(index)) return;
    r.elapsed = r.delay + (loop + 1) * length;
    if (fire && r.onStepComplete) {
      r.onStepComplete();
      if (!Alive(index)) return;
    }
    ++loop;
    // A yoyo turns round from where its children stand; the other loop types begin again from the
    // start values.
    if (!yoyo) ResetChildren(index);
  }
  const double local = std::clamp(pos - r.delay - target * length, 0.0, std::max(0.0, length));
  const bool back = yoyo && odd(target);
  MoveChildren(index, back ? length - local : local, fire, back);
  if (!Alive(index)) return;
  r.elapsed = pos;

  if (pos < full) {
    r.atEnd = false;
    return;
  }
  if (r.atEnd) return;
  r.atEnd = true;
  if (!fire) return;
  if (r.onStepComplete) {
    r.onStepComplete();
    if (!Alive(index)) return;
  }
  if (r.onComplete) r.onComplete();
}

void TweenManager::MoveChildren(uint32_t index, double seqTime, bool fire, bool backward) {
  TweenRecord& r = records_[index];
  const size_t n = r.children.size();
  for (size_t i = 0; i < n; ++i) {
    // Going backward, the child listed first is moved last, so its value wins where several write
    // the same target.
    const TweenChild ch = r.children[backward ? n - 1 - i : i];
    TweenRecord& c = records_[ch.index];
    if (c.state != TweenState::Alive) continue;
    const double full = c.Full();
    const double pos = std::min(seqTime - ch.start, full);
    if (pos < c.delay && c.elapsed < c.delay) continue;         // still before its start
    // Writing a finished child again would overwrite a later one that moves the same target.
    if (pos >= full && c.elapsed >= full && c.atEnd) continue;  // stays at its end
    Advance(ch.index, pos, fire && !backward);
    if (!Alive(index)) return;
  }
}

// Runs from last to first so the earliest value remains: after 0 to 5 and then 5 to 9, the second
// writes 5 and the first then writes 0.
void TweenManager::ResetChildren(uint32_t index) {
  TweenRecord& r = records_[index];
  for (size_t i = r.children.size(); i-- > 0;) {
    const uint32_t ci = r.children[i].index;
    TweenRecord& c = records_[ci];
    if (c.state != TweenState::Alive) continue;
    if (!TargetAlive(c)) {
      EndQuietly(ci);
      continue;
    }
    if (c.started && c.elapsed >= c.delay) {
      if (c.kind == TweenKind::Sequence)
        ResetChildren(ci);
      else if (c.kind == TweenKind::Value)
        Render(c, c.delay);
    }
    // Before the start even with no delay, so a child at time 0 is played again in the next loop.
    c.elapsed = -1;
    c.atEnd = false;
  }
}

}  // namespace engine
