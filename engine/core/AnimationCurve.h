#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace engine {

// One key of an animation curve: the value at a time and the slopes (value per second) on each side.
struct CurveKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;

  bool operator==(const CurveKey&) const = default;

  template <class F>
  static void Describe(F& f) {
    f.Field("time", &CurveKey::time)
        .Field("value", &CurveKey::value)
        .Field("inTangent", &CurveKey::inTangent)
        .Field("outTangent", &CurveKey::outTangent);
  }
};

// A float over time from key frames, cubic Hermite between neighbouring keys. Before the first key
// and after the last one the curve clamps, repeats or bounces (pre- and post-wrap). An empty curve
// is 0 everywhere; a curve with one key is that key's value. An infinite tangent holds the left
// key's value up to the next key (a step).
class AnimationCurve {
 public:
  enum class WrapMode { Clamp, Loop, PingPong };

  AnimationCurve() = default;
  // Keys are sorted by time.
  explicit AnimationCurve(std::vector<CurveKey> keys, WrapMode preWrap = WrapMode::Clamp,
                          WrapMode postWrap = WrapMode::Clamp);

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // value from t0 to t1.
  static AnimationCurve Constant(float t0, float t1, float value);
  // From (t0, v0) to (t1, v1), flat at both ends.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  float Evaluate(float t) const;

  const std::vector<CurveKey>& Keys() const { return keys_; }
  size_t Length() const { return keys_.size(); }
  bool Empty() const { return keys_.empty(); }
  // Inserts in time order and returns the key's index.
  int AddKey(const CurveKey& key);
  int AddKey(float time, float value) { return AddKey(CurveKey{time, value, 0, 0}); }
  void SetKeys(std::vector<CurveKey> keys);
  float StartTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
  float EndTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  WrapMode PreWrap() const { return preWrap_; }
  void SetPreWrap(WrapMode m) { preWrap_ = m; }
  WrapMode PostWrap() const { return postWrap_; }
  void SetPostWrap(WrapMode m) { postWrap_ = m; }

  bool operator==(const AnimationCurve&) const = default;

  // Keys must be listed in time order in data files.
  template <class F>
  static void Describe(F& f) {
    f.Field("keys", &AnimationCurve::keys_)
        .Field("preWrap", &AnimationCurve::preWrap_)
        .Field("postWrap", &AnimationCurve::postWrap_);
  }

 private:
  float WrapTime(float t) const;

  std::vector<CurveKey> keys_;
  WrapMode preWrap_ = WrapMode::Clamp;
  WrapMode postWrap_ = WrapMode::Clamp;
};

template <class E>
struct EnumNames;

template <>
struct EnumNames<AnimationCurve::WrapMode> {
  static constexpr std::array<const char*, 3> names{"Clamp", "Loop", "PingPong"};
};

}  // namespace engine
