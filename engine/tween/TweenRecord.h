#pragma once

// The tween manager's record of one tween, sequence or delayed call. Engine-internal.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine::detail {

inline constexpr uint32_t kNoTween = 0xffffffffu;

enum class TweenKind : uint8_t { Value, Sequence, Callback };

// What a value tween writes.
enum class TweenProperty : uint8_t {
  Custom,
  Position,
  LocalPosition,
  LocalScale,
  Rotation,
  LocalRotation,
  Jump
};

enum class TweenState : uint8_t { Free, Alive, Killed };

// How the target's liveness is read besides its weak handle.
enum class TargetKind : uint8_t { None, Plain, Component, GameObject };

struct TweenChild {
  uint32_t index;
  double start;  // in the sequence's time
};

struct TweenRecord {
  uint32_t generation = 0;
  TweenState state = TweenState::Free;
  TweenKind kind = TweenKind::Value;
  TweenProperty property = TweenProperty::Custom;
  RotateMode rotateMode = RotateMode::Shortest;
  LoopType loopType = LoopType::Restart;
  TargetKind targetKind = TargetKind::None;
  uint8_t components = 0;  // of a custom value: 1 float, 2 Vec2, 3 Vec3, 4 Color
  bool playing = true;
  bool started = false;  // start values taken, OnStart raised
  bool atEnd = false;    // sits at the end of its timeline
  bool relative = false;
  bool hasFrom = false;
  bool unscaled = false;
  bool useCurve = false;
  bool completing = false;  // Kill(complete) is running it to its end

  float delay = 0;
  float duration = 0;  // one loop; of a sequence, its layout length
  int loops = 1;       // -1 endless
  double elapsed = 0;  // position on its own timeline (delay included); negative: before the start

  Ref<Object> target;
  Object* key = nullptr;   // matched by Kill(target)
  Object* key2 = nullptr;  // the scene object of a component target

  Vec4 endArg{0};   // the end value (or change, when relative) as given
  Vec4 fromArg{0};  // From value
  Vec4 start{0};    // taken when the tween starts
  Vec4 change{0};
  Vec4 applied{0};  // last value applied by an additive rotation
  Quat startRotation{1, 0, 0, 0};
  Vec3 axis{0, 1, 0};  // shortest rotation: start * angleAxis(angle * k, axis)
  float angle = 0;
  float jumpPower = 0;
  int jumpCount = 1;

  Ease ease = Ease::OutQuad;
  AnimationCurve curve;
  std::function<Vec4()> get;
  std::function<void(const Vec4&)> set;
  std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

  // sequences
  uint32_t parent = kNoTween;
  std::vector<TweenChild> children;
  double lastStart = 0;  // where Join puts the next tween

  // Length of the whole timeline: delay and every loop (infinite for endless loops).
  double Full() const;
  bool Endless() const { return loops < 0; }
};

// Shared by the tween manager's sources.
// Counts nested calls that may raise callbacks, so that nothing frees records under them.
class Busy {
 public:
  explicit Busy(int& depth) : depth_(depth) { ++depth_; }
  ~Busy() { --depth_; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  int& depth_;
};

inline Vec3 Xyz(const Vec4& v) {
  return Vec3(v.x, v.y, v.z);
}

}  // namespace engine::detail
