#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace engine {

class AnimationCurve;
class Object;
class TweenManager;

namespace detail {
struct TweenRecord;
}

// What a tween does at the end of each loop but the last.
enum class LoopType {
  Restart,      // back to the start value
  Yoyo,         // play backwards, then forwards again
  Incremental,  // carry on from the end: every loop adds the change once more
};

// How a rotation tween turns.
enum class RotateMode {
  Shortest,       // the shortest way to the end rotation
  Beyond360,      // the Euler angles themselves are animated, so 360 or 720 make full turns
  LocalAdditive,  // turns by the given angles about the object's own axes, on top of other motions
};

template <class E>
struct EnumNames;
template <>
struct EnumNames<LoopType> {
  static constexpr std::array<const char*, 3> names{"Restart", "Yoyo", "Incremental"};
};
template <>
struct EnumNames<RotateMode> {
  static constexpr std::array<const char*, 3> names{"Shortest", "Beyond360", "LocalAdditive"};
};

// A weak handle on a running tween or sequence. It stays valid to call after the tween ended (it then
// does nothing and reports inactive); a default handle is empty.
class TweenHandle {
 public:
  TweenHandle() = default;

  // Still running or waiting (also while paused).
  bool IsActive() const;
  // Active and not paused.
  bool IsPlaying() const;
  // Ends the tween. With complete, it first jumps to its end (an endless loop to the end of the
  // current round) and raises OnComplete. OnKill follows either way.
  void Kill(bool complete = false);
  // Same as Kill(true).
  void Complete() { Kill(true); }
  // Stops or resumes the clock of a tween that runs on its own (not of one inside a sequence).
  void Pause();
  void Play();
  // Seconds of the tween's own clock: its delay first, then its loops.
  float Elapsed() const;
  // Length of one loop (of a sequence: all its parts), without the delay.
  float Duration() const;
  // Loops finished so far.
  int CompletedLoops() const;

  explicit operator bool() const { return IsActive(); }
  bool operator==(const TweenHandle& o) const {
    return manager_ == o.manager_ && index_ == o.index_ && generation_ == o.generation_;
  }

 protected:
  friend class TweenManager;
  friend class TweenSequence;
  TweenHandle(TweenManager* m, uint32_t index, uint32_t generation)
      : manager_(m), index_(index), generation_(generation) {}
  detail::TweenRecord* Record() const;

  TweenManager* manager_ = nullptr;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

// Options shared by tweens and sequences; each returns the handle for chaining. Timing options
// (delay, loops) of a tween that goes into a sequence must be set before it is added.
template <class Self>
class TweenOptions : public TweenHandle {
 public:
  Self& SetEase(Ease ease);
  // The curve maps progress 0..1 to eased progress.
  Self& SetEase(const AnimationCurve& curve);
  // Waits this long before starting; start values are taken when the wait is over.
  Self& SetDelay(float seconds);
  // count loops (-1: endless; inside a sequence an endless tween plays once). A sequence loops
  // Incremental like Restart.
  Self& SetLoops(int count, LoopType type = LoopType::Restart);
  // The end value is the start value plus the given one.
  Self& SetRelative(bool relative = true);
  // Runs on real time, unaffected by the time scale.
  Self& SetUnscaledTime(bool unscaled = true);
  // Ties the tween to an object: it ends quietly when the object is destroyed, and Kill(target)
  // reaches it.
  Self& SetTarget(Object* target);

  Self& OnStart(std::function<void()> fn);
  Self& OnUpdate(std::function<void()> fn);
  Self& OnStepComplete(std::function<void()> fn);
  Self& OnComplete(std::function<void()> fn);
  Self& OnKill(std::function<void()> fn);

 protected:
  using TweenHandle::TweenHandle;
  TweenOptions() = default;
  Self& This() { return static_cast<Self&>(*this); }
};

// A tween of one value.
class Tween : public TweenOptions<Tween> {
 public:
  Tween() = default;

  // Starts from this value instead of the current one; the target takes it at once. Give the kind of
  // value the tween animates (Euler angles for rotations); not used by additive rotations.
  Tween& From(float v);
  Tween& From(const Vec2& v);
  Tween& From(const Vec3& v);
  Tween& From(const Color& v);

 private:
  friend class TweenManager;
  using TweenOptions<Tween>::TweenOptions;
  Tween& FromValue(const Vec4& v);
};

// A timeline of tweens and callbacks. The sequence owns what it holds: those no longer run on their
// own and end with it. Add a tween before it has started.
class TweenSequence : public TweenOptions<TweenSequence> {
 public:
  TweenSequence() = default;

  // At the end of the sequence.
  TweenSequence& Append(const TweenHandle& t);
  // With the last tween or callback added (at the start when there is none).
  TweenSequence& Join(const TweenHandle& t);
  // At a time from the start of the sequence.
  TweenSequence& Insert(float time, const TweenHandle& t);
  // A gap at the end.
  TweenSequence& AppendInterval(float seconds);
  // A gap at the start: everything already added moves later.
  TweenSequence& PrependInterval(float seconds);
  TweenSequence& AppendCallback(std::function<void()> fn);
  TweenSequence& InsertCallback(float time, std::function<void()> fn);

 private:
  friend class TweenManager;
  using TweenOptions<TweenSequence>::TweenOptions;
};

}  // namespace engine
