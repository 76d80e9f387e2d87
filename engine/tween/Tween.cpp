/*
 * Turns calls on handles into edits of records owned by the TweenManager. A handle keeps an index
 * and a generation instead of a pointer and looks its record up afresh, so a stale one finds
 * nothing and the call falls through. Simple options write straight into the record, while
 * killing, targets, From values and adding to a sequence go through the manager. Sequence calls
 * derive start times from the record's duration and lastStart, so their order shapes the timeline.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/AnimationCurve.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRecord.h"

namespace engine {

using detail::kNoTween;
using detail::TweenRecord;
using detail::TweenState;

// ---- TweenHandle --------------------------------------------------------------------------------

TweenRecord* TweenHandle::Record() const {
  return manager_ ? manager_->Find(index_, generation_) : nullptr;
}

// A killed record can still be found until the manager frees it, so the state is checked too.
// Elapsed, Duration and CompletedLoops skip that check and still report the last values in that
// window.
bool TweenHandle::IsActive() const {
  const TweenRecord* r = Record();
  return r && r->state == TweenState::Alive;
}

bool TweenHandle::IsPlaying() const {
  const TweenRecord* r = Record();
  if (!r || r->state != TweenState::Alive) return false;
  // Climbs through the enclosing sequences, since a pause at any level holds up the tween below
  // it.
  for (;;) {
    if (!r->playing) return false;
    if (r->parent == kNoTween) return true;
    r = &manager_->At(r->parent);
  }
}

void TweenHandle::Kill(bool complete) {
  if (IsActive()) manager_->KillFromHandle(index_, complete);
}

void TweenHandle::Pause() {
  if (TweenRecord* r = Record()) r->playing = false;
}

void TweenHandle::Play() {
  if (TweenRecord* r = Record()) r->playing = true;
}

float TweenHandle::Elapsed() const {
  const TweenRecord* r = Record();
  return r ? static_cast<float>(std::max(0.0, r->elapsed)) : 0.0f;
}

float TweenHandle::Duration() const {
  const TweenRecord* r = Record();
  return r ? r->duration : 0.0f;
}

int TweenHandle::CompletedLoops() const {
  const TweenRecord* r = Record();
  if (!r || r->elapsed < r->delay) return 0;
  // Tested before the division so that a zero-length tween at its end still reports its loops.
  // Otherwise delay 0.5, duration 2 and elapsed 5 give 4.5 / 2 = 2.25, so 2 loops.
  if (r->atEnd) return std::max(1, r->loops);
  if (r->duration <= 0) return 0;
  return static_cast<int>(std::floor((r->elapsed - r->delay) / r->duration));
}

// ---- options ------------------------------------------------------------------------------------

namespace {
TweenRecord* Live(TweenRecord* r) {
  return r && r->state == TweenState::Alive ? r : nullptr;
}
}  // namespace

template <class Self>
Self& TweenOptions<Self>::SetEase(Ease ease) {
  if (TweenRecord* r = Live(Record())) {
    r->ease = ease;
    // The flag follows whichever SetEase overload was called last.
    r->useCurve = false;
  }
  return This();
}

template <class Self>
Self& TweenOptions<Self>::SetEase(const AnimationCurve& curve) {
  if (TweenRecord* r = Live(Record())) {
    r->curve = curve;
    r->useCurve = true;
  }
  return This();
}

template <class Self>
Self& TweenOptions<Self>::SetDelay(float seconds) {
  if (TweenRecord* r = Live(Record())) r->delay = std::max(0.0f, seconds);
  return This();
}

template <class Self>
Self& TweenOptions<Self>::SetLoops(int count, LoopType type) {
  if (TweenRecord* r = Live(Record())) {
    // A part of a sequence must have a finite length, so endless becomes 1 there; a count of 0
    // also becomes 1.
    r->loops = count < 0 ? (r->parent != kNoTween ? 1 : -1) : std::max(1, count);
    r->loopType = type;
  }
  return This();
}

template <class Self>
Self& TweenOptions<Self>::SetRelative(bool relative) {
  if (TweenRecord* r = Live(Record())) r->relative = relative;
  return This();
}

template <class Self>
Self& TweenOptions<Self>::SetUnscaledTime(bool unscaled) {
  if (TweenRecord* r = Live(Record())) r->unscaled = unscaled;
  return This();
}

template <class Self>
Self& TweenOptions<Self>::SetTarget(Object* target) {
  if (TweenRecord* r = Live(Record())) manager_->SetTarget(*r, target);
  return This();
}

template <class Self>
Self& TweenOptions<Self>::OnStart(std::function<void()> fn) {
  if (TweenRecord* r = Live(Record())) r->onStart = std::move(fn);
  return This();
}

template <class Self>
Self& TweenOptions<Self>::OnUpdate(std::function<void()> fn) {
  if (TweenRecord* r = Live(Record())) r->onUpdate = std::move(fn);
  return This();
}

template <class Self>
Self& TweenOptions<Self>::OnStepComplete(std::function<void()> fn) {
  if (TweenRecord* r = Live(Record())) r->onStepComplete = std::move(fn);
  return This();
}

template <class Self>
Self& TweenOptions<Self>::OnComplete(std::function<void()> fn) {
  if (TweenRecord* r = Live(Record())) r->onComplete = std::move(fn);
  return This();
}

template <class Self>
Self& TweenOptions<Self>::OnKill(std::function<void()> fn) {
  if (TweenRecord* r = Live(Record())) r->onKill = std::move(fn);
  return This();
}

// The option bodies exist only in this source file, so each Self needs an instantiation here or
// its calls fail to link.
template class TweenOptions<Tween>;
template class TweenOptions<TweenSequence>;

// ---- Tween --------------------------------------------------------------------------------------

Tween& Tween::FromValue(const Vec4& v) {
  if (TweenRecord* r = Live(Record())) {
    r->hasFrom = true;
    r->fromArg = v;
    manager_->ApplyFrom(index_);
  }
  return *this;
}

Tween& Tween::From(float v) {
  return FromValue(Vec4(v, 0, 0, 0));
}
Tween& Tween::From(const Vec2& v) {
  return FromValue(Vec4(v, 0, 0));
}
Tween& Tween::From(const Vec3& v) {
  return FromValue(Vec4(v, 0));
}
Tween& Tween::From(const Color& v) {
  return FromValue(v.ToVec4());
}

// ---- TweenSequence ------------------------------------------------------------------------------

TweenSequence& TweenSequence::Append(const TweenHandle& t) {
  // When the sequence is no longer alive, t is left untouched and keeps running on its own.
  if (TweenRecord* r = Live(Record())) manager_->AddToSequence(index_, t, r->duration);
  return *this;
}

TweenSequence& TweenSequence::Join(const TweenHandle& t) {
  if (TweenRecord* r = Live(Record())) manager_->AddToSequence(index_, t, r->lastStart);
  return *this;
}

TweenSequence& TweenSequence::Insert(float time, const TweenHandle& t) {
  if (Live(Record())) manager_->AddToSequence(index_, t, time);
  return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
  // Only the length grows: after a 1 s tween, an interval of 0.5 makes the next Append start at
  // 1.5, while Join still uses the start of that tween.
  if (TweenRecord* r = Live(Record())) r->duration += std::max(0.0f, seconds);
  return *this;
}

TweenSequence& TweenSequence::PrependInterval(float seconds) {
  seconds = std::max(0.0f, seconds);
  if (TweenRecord* r = Live(Record())) {
    for (detail::TweenChild& c : r->children) c.start += seconds;
    r->duration += seconds;
    // Moves along with the children so that a later Join still lines up with the last one added.
    r->lastStart += seconds;
  }
  return *this;
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> fn) {
  if (TweenRecord* r = Live(Record())) InsertCallback(r->duration, std::move(fn));
  return *this;
}

TweenSequence& TweenSequence::InsertCallback(float time, std::function<void()> fn) {
  // Checked before the callback record is made: a record that no sequence takes would stay a root
  // and fire by itself.
  if (!Live(Record())) return *this;
  const uint32_t cb = manager_->MakeCallback(std::move(fn));
  manager_->AddToSequence(index_, TweenHandle(manager_, cb, manager_->At(cb).generation), time);
  return *this;
}

}  // namespace engine
