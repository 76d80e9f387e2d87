/*
 * Owns the records behind all tween handles and drives them each frame. New records enter roots_;
 * Update moves each root's clock through Advance and ends those that reach their end, while
 * sequences hold their children by index. A record added to a sequence stays in roots_ until the
 * next Compact, so walks over roots_ must skip entries that have a parent. Ending a tween only
 * marks it Killed; slots are freed in Compact, which runs when neither an update nor a
 * callback-raising call is in progress, so indices and references stay valid while callbacks run.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// The delay counts once, not per loop: delay 0.5, duration 2 and 3 loops give 6.5. An endless
// tween has no finite end, so callers that need one must set loops first, as AddToSequence and
// KillRecord do.
double TweenRecord::Full() const {
  if (loops < 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(delay) + static_cast<double>(duration) * loops;
}

using detail::Busy;
using detail::Xyz;

// Defined here because the header only forward-declares TweenRecord, and building or destroying
// records_ needs the full type.
TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

// ---- records ------------------------------------------------------------------------------------

TweenRecord& TweenManager::At(uint32_t index) {
  return records_[index];
}

// The generation tells the current user of a slot from earlier ones. Killed records are still
// returned, so callers that need a running tween must check the state themselves.
TweenRecord* TweenManager::Find(uint32_t index, uint32_t generation) {
  if (index >= records_.size()) return nullptr;
  TweenRecord& r = records_[index];
  if (r.state == TweenState::Free || r.generation != generation) return nullptr;
  return &r;
}

const TweenRecord* TweenManager::Find(uint32_t index, uint32_t generation) const {
  return const_cast<TweenManager*>(this)->Find(index, generation);
}

uint32_t TweenManager::Allocate() {
  uint32_t index;
  if (!freeList_.empty()) {
    index = freeList_.back();
    freeList_.pop_back();
  } else {
    index = static_cast<uint32_t>(records_.size());
    records_.emplace_back();
  }
  TweenRecord& r = records_[index];
  r.state = TweenState::Alive;
  // One counter serves all slots and is not reset by ClearCache, so a reused or rebuilt slot does
  // not match an old handle. Zero is skipped on wrap-around because it is the generation of a
  // default handle.
  if (++nextGeneration_ == 0) ++nextGeneration_;
  r.generation = nextGeneration_;
  roots_.push_back(index);
  return index;
}

void TweenManager::Free(uint32_t index) {
  TweenRecord& r = records_[index];
  for (const TweenChild& c : r.children) Free(c.index);
  std::vector<TweenChild> children = std::move(r.children);
  children.clear();
  r = TweenRecord{};
  r.children = std::move(children);  // keeps its capacity for the next sequence
  freeList_.push_back(index);
}

void TweenManager::Compact() {
  // out trails i, so the surviving roots slide down inside the same vector and keep their creation
  // order, which is the order Update runs them in.
  size_t out = 0;
  for (size_t i = 0; i < roots_.size(); ++i) {
    const uint32_t index = roots_[i];
    TweenRecord& r = records_[index];
    if (r.parent != kNoTween) continue;  // went into a sequence
    if (r.state != TweenState::Alive) {
      Free(index);
      continue;
    }
    roots_[out++] = index;
  }
  roots_.resize(out);
}

bool TweenManager::Alive(uint32_t index) const {
  return records_[index].state == TweenState::Alive;
}

void TweenManager::SetTarget(TweenRecord& r, Object* target) {
  r.target = target;
  // key is kept for comparing addresses in MatchesTarget, apart from r.target, which is asked
  // whether the object still exists. For a component, key2 adds its scene object, so killing by
  // that object also reaches tweens of its components.
  r.key = target;
  r.key2 = nullptr;
  if (!target) {
    r.targetKind = TargetKind::None;
  } else if (dynamic_cast<GameObject*>(target)) {
    r.targetKind = TargetKind::GameObject;
  } else if (dynamic_cast<Component*>(target)) {
    r.targetKind = TargetKind::Component;
    r.key2 = fields_detail::ObjectOf(target);
  } else {
    r.targetKind = TargetKind::Plain;
  }
}

// A tween without a target passes, so it cannot end for this reason. targetKind was settled once
// in SetTarget, which lets the casts here be static.
bool TweenManager::TargetAlive(const TweenRecord& r) const {
  if (r.targetKind == TargetKind::None) return true;
  Object* o = r.target.Get();
  if (!o) return false;
  switch (r.targetKind) {
    case TargetKind::Component:  // and its scene object, which dies first
      return static_cast<Component*>(o)->IsAlive() &&
             (!r.key2 || static_cast<GameObject*>(r.key2)->IsAlive());
    case TargetKind::GameObject:
      return static_cast<GameObject*>(o)->IsAlive();
    default:
      return true;
  }
}

// ---- creation -----------------------------------------------------------------------------------

Tween TweenManager::MakeTransformTween(Transform& t, int property, const Vec3& to, float duration) {
  const uint32_t index = Allocate();
  TweenRecord& r = records_[index];
  r.kind = TweenKind::Value;
  r.property = static_cast<TweenProperty>(property);
  r.endArg = Vec4(to, 0.0f);
  r.duration = std::max(0.0f, duration);
  SetTarget(r, &t);
  return Tween(this, index, r.generation);
}

Tween TweenManager::Move(Transform& t, const Vec3& to, float duration) {
  return MakeTransformTween(t, static_cast<int>(TweenProperty::Position), to, duration);
}

Tween TweenManager::MoveLocal(Transform& t, const Vec3& to, float duration) {
  return MakeTransformTween(t, static_cast<int>(TweenProperty::LocalPosition), to, duration);
}

Tween TweenManager::Scale(Transform& t, const Vec3& to, float duration) {
  return MakeTransformTween(t, static_cast<int>(TweenProperty::LocalScale), to, duration);
}

Tween TweenManager::Rotate(Transform& t, const Vec3& euler, float duration, RotateMode mode) {
  Tween tw = MakeTransformTween(t, static_cast<int>(TweenProperty::Rotation), euler, duration);
  records_[tw.index_].rotateMode = mode;
  return tw;
}

Tween TweenManager::RotateLocal(Transform& t, const Vec3& euler, float duration, RotateMode mode) {
  Tween tw = MakeTransformTween(t, static_cast<int>(TweenProperty::LocalRotation), euler, duration);
  records_[tw.index_].rotateMode = mode;
  return tw;
}

Tween TweenManager::Jump(Transform& t, const Vec3& to, float power, int jumps, float duration) {
  Tween tw = MakeTransformTween(t, static_cast<int>(TweenProperty::Jump), to, duration);
  TweenRecord& r = records_[tw.index_];
  r.jumpPower = power;
  // At least one jump, so a count of 0 or less still gives a usable path.
  r.jumpCount = std::max(1, jumps);
  return tw;
}

// All custom values travel as Vec4, so one record layout serves one to four components; components
// says how many of them carry data. The typed wrappers below convert at both ends, read zero when
// the getter is empty and drop the value when the setter is empty.
Tween TweenManager::MakeCustom(std::function<Vec4()> get, std::function<void(const Vec4&)> set,
                               const Vec4& to, int components, float duration, Object* target) {
  const uint32_t index = Allocate();
  TweenRecord& r = records_[index];
  r.kind = TweenKind::Value;
  r.property = TweenProperty::Custom;
  r.components = static_cast<uint8_t>(components);
  r.endArg = to;
  r.duration = std::max(0.0f, duration);
  r.get = std::move(get);
  r.set = std::move(set);
  SetTarget(r, target);
  return Tween(this, index, r.generation);
}

Tween TweenManager::AnimateFloat(std::function<float()> get, std::function<void(float)> set, float to,
                                 float duration, Object* target) {
  return MakeCustom([g = std::move(get)] { return Vec4(g ? g() : 0.0f, 0, 0, 0); },
                    [s = std::move(set)](const Vec4& v) {
                      if (s) s(v.x);
                    },
                    Vec4(to, 0, 0, 0), 1, duration, target);
}

Tween TweenManager::AnimateVec2(std::function<Vec2()> get, std::function<void(const Vec2&)> set,
                                const Vec2& to, float duration, Object* target) {
  return MakeCustom([g = std::move(get)] { return g ? Vec4(g(), 0, 0) : Vec4(0); },
                    [s = std::move(set)](const Vec4& v) {
                      if (s) s(Vec2(v.x, v.y));
                    },
                    Vec4(to, 0, 0), 2, duration, target);
}

Tween TweenManager::AnimateVec3(std::function<Vec3()> get, std::function<void(const Vec3&)> set,
                                const Vec3& to, float duration, Object* target) {
  return MakeCustom([g = std::move(get)] { return g ? Vec4(g(), 0) : Vec4(0); },
                    [s = std::move(set)](const Vec4& v) {
                      if (s) s(Xyz(v));
                    },
                    Vec4(to, 0), 3, duration, target);
}

Tween TweenManager::AnimateColor(std::function<Color()> get, std::function<void(const Color&)> set,
                                 const Color& to, float duration, Object* target) {
  return MakeCustom([g = std::move(get)] { return g ? g().ToVec4() : Vec4(0); },
                    [s = std::move(set)](const Vec4& v) {
                      if (s) s(Color(v.x, v.y, v.z, v.w));
                    },
                    to.ToVec4(), 4, duration, target);
}

// The function sits in the onComplete slot, so reaching the end of the record is what calls it.
// OnComplete on the handle from DelayedCall writes to the same slot and replaces it.
uint32_t TweenManager::MakeCallback(std::function<void()> fn) {
  const uint32_t index = Allocate();
  TweenRecord& r = records_[index];
  r.kind = TweenKind::Callback;
  r.onComplete = std::move(fn);
  return index;
}

Tween TweenManager::DelayedCall(float seconds, std::function<void()> fn, bool unscaledTime) {
  const uint32_t index = MakeCallback(std::move(fn));
  TweenRecord& r = records_[index];
  r.delay = std::max(0.0f, seconds);
  r.unscaled = unscaledTime;
  return Tween(this, index, r.generation);
}

TweenSequence TweenManager::Sequence() {
  const uint32_t index = Allocate();
  TweenRecord& r = records_[index];
  r.kind = TweenKind::Sequence;
  return TweenSequence(this, index, r.generation);
}

// Shows the From value at once, even when a delay is still to run. Start is set to that value with
// no change and no angle, and then applied at progress 0. Callbacks and sequences have no value to
// show, and additive rotations have no start to set.
void TweenManager::ApplyFrom(uint32_t index) {
  TweenRecord& r = records_[index];
  if (r.kind != TweenKind::Value || !TargetAlive(r)) return;
  const bool rotation = r.property == TweenProperty::Rotation || r.property == TweenProperty::LocalRotation;
  if (rotation && r.rotateMode == RotateMode::LocalAdditive) return;
  r.start = r.fromArg;
  r.change = Vec4(0);
  r.startRotation = math::EulerToQuat(Xyz(r.fromArg));
  r.angle = 0;
  Apply(r, 0.0f, 0.0f);
}

bool TweenManager::AddToSequence(uint32_t seq, const TweenHandle& child, double at) {
  TweenRecord& s = records_[seq];
  if (s.state != TweenState::Alive) return false;
  TweenRecord* c = child.manager_ == this ? Find(child.index_, child.generation_) : nullptr;
  if (!c || c->state != TweenState::Alive) {
    Log::Warning("tween sequence: the tween to add has ended or belongs to another world; ignored");
    return false;
  }
  if (c->parent != kNoTween) {
    Log::Warning("tween sequence: the tween is already part of a sequence; ignored");
    return false;
  }
  // Walks from the sequence up through its parents; meeting the child on the way would close a
  // loop and make the recursive walks over children endless.
  for (uint32_t p = seq; p != kNoTween; p = records_[p].parent)
    if (p == child.index_) {
      Log::Warning("tween sequence: a sequence cannot hold itself; ignored");
      return false;
    }
  if (c->started || c->elapsed > 0) {
    Log::Warning("tween sequence: the tween has already started; ignored");
    return false;
  }
  // Must come before Full() below, which would otherwise be infinite and make the sequence endless
  // too.
  if (c->loops < 0) c->loops = 1;
  c->parent = seq;
  c->elapsed = -1;  // before its start
  at = std::max(0.0, at);
  s.children.push_back({child.index_, at});
  s.lastStart = at;
  // The child's length is read once, here, which is why its delay and loops must be set
  // beforehand. Added at 0.5 with delay 0.1, duration 0.4 and 2 loops, it ends at 0.5 + 0.9 = 1.4.
  // The maximum keeps a short child inserted early from shrinking the sequence.
  s.duration = std::max(s.duration, static_cast<float>(at + c->Full()));
  return true;
}

// ---- ends ---------------------------------------------------------------------------------------

void TweenManager::EndQuietly(uint32_t index) {
  TweenRecord& r = records_[index];
  r.state = TweenState::Killed;
  for (const TweenChild& c : r.children)
    if (records_[c.index].state == TweenState::Alive) EndQuietly(c.index);
}

void TweenManager::FireKillOfChildren(uint32_t index) {
  TweenRecord& r = records_[index];
  for (size_t i = 0; i < r.children.size(); ++i) {
    const uint32_t ci = r.children[i].index;
    TweenRecord& c = records_[ci];
    if (c.state != TweenState::Alive) continue;
    // Marked before any callback runs, so a Kill on the same child from inside one does nothing
    // and OnKill fires once. Inner children report before the sequence that holds them.
    c.state = TweenState::Killed;
    FireKillOfChildren(ci);
    if (c.onKill) c.onKill();
  }
}

// A tween that reached its end (or was killed) goes; what it holds goes with it.
void TweenManager::Finish(uint32_t index) {
  TweenRecord& r = records_[index];
  r.state = TweenState::Killed;
  FireKillOfChildren(index);
  if (r.onKill) r.onKill();
}

void TweenManager::KillRecord(uint32_t index, bool complete) {
  TweenRecord& r = records_[index];
  // The completing flag stops re-entry: an OnComplete that kills its own tween while Advance below
  // is running would otherwise start a second ending.
  if (r.state != TweenState::Alive || r.completing) return;  // already on its way out
  if (complete) {
    r.completing = true;
    if (r.Endless()) {  // end with the current round
      // Turns the endless tween into a finite one that ends with the running round. With delay
      // 0.5, duration 1 and elapsed 3, q is 2.5, so loops becomes 3 and Full() 3.5. A zero
      // duration cannot be divided by and counts as one round.
      const double q = std::max(0.0, r.elapsed - r.delay);
      r.loops = r.duration > 0 ? static_cast<int>(std::floor(q / r.duration)) + 1 : 1;
    }
    Advance(index, r.Full(), true);
    // A callback raised during Advance may have ended the tween already; finishing again would
    // repeat OnKill.
    if (!Alive(index)) return;
  }
  Finish(index);
}

void TweenManager::KillFromHandle(uint32_t index, bool complete) {
  Busy busy(depth_);
  KillRecord(index, complete);
}

bool TweenManager::MatchesTarget(const TweenRecord& r, const Object* target) const {
  return r.key == target || (r.key2 && r.key2 == target);
}

int TweenManager::KillMatching(uint32_t index, const Object* target, bool complete) {
  TweenRecord& r = records_[index];
  if (r.state != TweenState::Alive) return 0;
  // A matching sequence counts as one and takes its parts with it, so they are not searched. When
  // only parts match, they are killed and counted one by one and the sequence itself goes on.
  if (MatchesTarget(r, target)) {
    KillRecord(index, complete);
    return 1;
  }
  int count = 0;
  // Alive is asked again each round because a callback of one part may kill the sequence.
  for (size_t i = 0; i < r.children.size() && Alive(index); ++i)
    count += KillMatching(r.children[i].index, target, complete);
  return count;
}

int TweenManager::Kill(Object* target, bool complete) {
  // Tweens without a target have a null key, so a null target would match them all.
  if (!target) return 0;
  Busy busy(depth_);
  int count = 0;
  // The count is fixed up front so that tweens made by the callbacks are spared. Indexing replaces
  // iterators because such a tween grows roots_ and may move its storage.
  const size_t n = roots_.size();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t index = roots_[i];
    if (records_[index].parent == kNoTween) count += KillMatching(index, target, complete);
  }
  return count;
}

int TweenManager::KillAll(bool complete) {
  Busy busy(depth_);
  int count = 0;
  const size_t n = roots_.size();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t index = roots_[i];
    // A callback of an earlier kill may have ended this one already; it is then left out of the
    // count.
    if (records_[index].parent != kNoTween || !Alive(index)) continue;
    KillRecord(index, complete);
    ++count;
  }
  return count;
}

void TweenManager::Clear() {
  for (const uint32_t index : roots_)
    if (records_[index].parent == kNoTween && Alive(index)) EndQuietly(index);
  // Inside an update or a callback the records are still in use, so freeing waits for a later
  // Compact.
  if (depth_ == 0 && !updating_) Compact();
}

bool TweenManager::IsTweening(Object* target) const {
  if (!target) return false;
  // The lambda takes itself as an argument so that it can recurse into nested sequences. Ended
  // parts no longer match.
  auto matches = [&](auto&& self, uint32_t index) -> bool {
    const TweenRecord& r = records_[index];
    if (r.state != TweenState::Alive) return false;
    if (MatchesTarget(r, target)) return true;
    for (const TweenChild& c : r.children)
      if (self(self, c.index)) return true;
    return false;
  };
  for (const uint32_t index : roots_)
    if (records_[index].parent == kNoTween && matches(matches, index)) return true;
  return false;
}

int TweenManager::ActiveCount() const {
  int n = 0;
  for (const uint32_t index : roots_) {
    const TweenRecord& r = records_[index];
    if (r.parent == kNoTween && r.state == TweenState::Alive) ++n;
  }
  return n;
}

int TweenManager::PlayingCount() const {
  int n = 0;
  for (const uint32_t index : roots_) {
    const TweenRecord& r = records_[index];
    if (r.parent == kNoTween && r.state == TweenState::Alive && r.playing) ++n;
  }
  return n;
}

void TweenManager::ClearCache() {
  if (depth_ > 0 || updating_) return;
  Compact();
  // Live tweens are addressed by index, so the storage can only be dropped when no root is left.
  if (!roots_.empty()) return;
  records_.clear();
  records_.shrink_to_fit();
  freeList_.clear();
  freeList_.shrink_to_fit();
  roots_.shrink_to_fit();
}

// ---- frame --------------------------------------------------------------------------------------

void TweenManager::Update(float scaledDt, float unscaledDt) {
  if (updating_) {
    Log::Error("TweenManager::Update called from inside a tween callback; ignored");
    return;
  }
  updating_ = true;
  {
    Busy busy(depth_);
    const size_t n = roots_.size();  // tweens made during this update first move in the next one
    for (size_t i = 0; i < n; ++i) {
      const uint32_t index = roots_[i];
      TweenRecord& r = records_[index];
      // Children are moved by their sequence; advancing them here as well would run them twice as
      // fast.
      if (r.state != TweenState::Alive || r.parent != kNoTween || !r.playing) continue;
      const float dt = std::max(0.0f, r.unscaled ? unscaledDt : scaledDt);
      // A negative elapsed marks a record before its start and counts as 0, so the first frame
      // adds its full dt. A negative frame time is treated as 0 and does not run the tween
      // backwards.
      Advance(index, std::max(0.0, r.elapsed) + dt, true);
      // A callback inside Advance may have killed the tween, and Finish must not raise OnKill a
      // second time.
      if (Alive(index) && r.atEnd) Finish(index);
    }
  }
  updating_ = false;
  // depth_ is still above zero when this update was called from a callback of a Kill; the outer
  // call is then using records, so freeing is left to a later update.
  if (depth_ == 0) Compact();
}

}  // namespace engine
