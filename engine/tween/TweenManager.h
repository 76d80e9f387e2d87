#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class Object;
class Transform;

namespace detail {
struct TweenRecord;
}

// Runs the tweens, sequences and delayed calls of a world. The world advances it once per frame,
// after the behaviours' Update hooks.
//
//   tweens.Move(transform, {0, 2, 0}, 0.5f).SetEase(Ease::OutQuad).SetDelay(0.1f).OnComplete(fn);
//   auto seq = tweens.Sequence();
//   seq.Append(tweens.Scale(t, 1.2f, 0.1f)).Append(tweens.Scale(t, 1.0f, 0.1f)).AppendCallback(fn);
//
// Tweens run in creation order; one created during an update (from a callback) first moves in the
// next update. A tween ends quietly, with no callbacks, when its target is destroyed. Tweens ease
// with OutQuad unless told otherwise.
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // ---- transforms ----
  Tween Move(Transform& t, const Vec3& to, float duration);
  Tween MoveLocal(Transform& t, const Vec3& to, float duration);
  Tween Scale(Transform& t, const Vec3& to, float duration);
  Tween Scale(Transform& t, float uniform, float duration) { return Scale(t, Vec3(uniform), duration); }
  // To Euler angles in degrees (world or parent space).
  Tween Rotate(Transform& t, const Vec3& euler, float duration, RotateMode mode = RotateMode::Shortest);
  Tween RotateLocal(Transform& t, const Vec3& euler, float duration, RotateMode mode = RotateMode::Shortest);
  // Jumps to a world position: x and z go straight there while y rises and falls by power above the
  // straight line once per jump. The ease applies to the progress along the whole path.
  Tween Jump(Transform& t, const Vec3& to, float power, int jumps, float duration);

  // ---- values through a getter and a setter; target (optional) ties the tween to an object ----
  Tween AnimateFloat(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                     Object* target = nullptr);
  Tween AnimateVec2(std::function<Vec2()> get, std::function<void(const Vec2&)> set, const Vec2& to,
                    float duration, Object* target = nullptr);
  Tween AnimateVec3(std::function<Vec3()> get, std::function<void(const Vec3&)> set, const Vec3& to,
                    float duration, Object* target = nullptr);
  Tween AnimateColor(std::function<Color()> get, std::function<void(const Color&)> set, const Color& to,
                     float duration, Object* target = nullptr);

  // Calls fn once after seconds of game time (or real time). Not tied to any object.
  Tween DelayedCall(float seconds, std::function<void()> fn, bool unscaledTime = false);

  TweenSequence Sequence();

  // ---- control ----
  // Kills every tween of the target (a transform's tweens also through its scene object), also
  // inside sequences. Returns how many.
  int Kill(Object* target, bool complete = false);
  int KillAll(bool complete = false);
  // Ends every tween quietly: no callbacks (world shutdown, scene resets).
  void Clear();
  bool IsTweening(Object* target) const;
  // Tweens, sequences and delayed calls running on their own (what a sequence holds is not counted),
  // and of those the ones not paused.
  int ActiveCount() const;
  int PlayingCount() const;
  // Gives back the memory of ended tweens. Does nothing while tweens run or during an update.
  void ClearCache();

  // Advances every tween by one frame.
  void Update(float scaledDt, float unscaledDt);

 private:
  friend class TweenHandle;
  template <class>
  friend class TweenOptions;
  friend class Tween;
  friend class TweenSequence;

  detail::TweenRecord* Find(uint32_t index, uint32_t generation);
  const detail::TweenRecord* Find(uint32_t index, uint32_t generation) const;
  uint32_t Allocate();
  detail::TweenRecord& At(uint32_t index);
  Tween MakeTransformTween(Transform& t, int property, const Vec3& to, float duration);
  Tween MakeCustom(std::function<Vec4()> get, std::function<void(const Vec4&)> set, const Vec4& to,
                   int components, float duration, Object* target);
  void SetTarget(detail::TweenRecord& r, Object* target);
  void ApplyFrom(uint32_t index);
  bool AddToSequence(uint32_t seq, const TweenHandle& child, double at);
  uint32_t MakeCallback(std::function<void()> fn);
  void KillFromHandle(uint32_t index, bool complete);

  // timeline
  bool TargetAlive(const detail::TweenRecord& r) const;
  // Moves a record to position pos of its timeline; fire raises callbacks (forward moves only).
  void Advance(uint32_t index, double pos, bool fire);
  void AdvanceValue(uint32_t index, double pos, bool fire);
  void AdvanceSequence(uint32_t index, double pos, bool fire);
  void MoveChildren(uint32_t index, double seqTime, bool fire, bool backward);
  void ResetChildren(uint32_t index);
  void Capture(detail::TweenRecord& r);
  void Render(detail::TweenRecord& r, double pos);
  void Apply(detail::TweenRecord& r, float eased, float loopsAdded);
  float Eased(const detail::TweenRecord& r, float progress) const;

  // ends
  void KillRecord(uint32_t index, bool complete);
  void Finish(uint32_t index);
  void EndQuietly(uint32_t index);
  void FireKillOfChildren(uint32_t index);
  bool Alive(uint32_t index) const;
  bool MatchesTarget(const detail::TweenRecord& r, const Object* target) const;
  int KillMatching(uint32_t index, const Object* target, bool complete);
  void Compact();
  void Free(uint32_t index);

  // records never move: deque keeps references stable while callbacks create tweens
  std::deque<detail::TweenRecord> records_;
  std::vector<uint32_t> freeList_;
  std::vector<uint32_t> roots_;  // running on their own, creation order
  uint32_t nextGeneration_ = 0;
  bool updating_ = false;
  int depth_ = 0;  // inside an update or a call that raises callbacks
};

}  // namespace engine
