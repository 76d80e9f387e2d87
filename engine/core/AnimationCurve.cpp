/*
 * Keeps curve keys sorted by time and evaluates a cubic between neighbours. The constructor and
 * SetKeys sort, while AddKey inserts at the right place. Evaluate maps the time into the key range
 * with WrapTime, then finds the surrounding pair by binary search, so both it and AddKey depend on
 * that order.
 */
#include "engine/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

namespace {
bool ByTime(const CurveKey& a, const CurveKey& b) {
  return a.time < b.time;
}
}  // namespace

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys, WrapMode preWrap, WrapMode postWrap)
    : preWrap_(preWrap), postWrap_(postWrap) {
  SetKeys(std::move(keys));
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

int AnimationCurve::AddKey(const CurveKey& key) {
  // A key with an equal time goes after those already there: adding time 1 to keys at 0, 1, 2
  // returns index 2.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), key, ByTime);
  it = keys_.insert(it, key);
  return static_cast<int>(it - keys_.begin());
}

void AnimationCurve::SetKeys(std::vector<CurveKey> keys) {
  keys_ = std::move(keys);
  std::stable_sort(keys_.begin(), keys_.end(), ByTime);
}

float AnimationCurve::WrapTime(float t) const {
  const float first = keys_.front().time;
  const float last = keys_.back().time;
  const float length = last - first;
  if (t >= first && t <= last) return t;
  const WrapMode mode = t < first ? preWrap_ : postWrap_;
  if (length <= 0.0f || mode == WrapMode::Clamp) return math::Clamp(t, first, last);
  if (mode == WrapMode::Loop) return first + math::Repeat(t - first, length);
  return first + math::PingPong(t - first, length);
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  if (keys_.size() == 1 || std::isnan(t)) return keys_.front().value;
  t = WrapTime(t);
  if (t <= keys_.front().time) return keys_.front().value;
  // Past this point t lies strictly between the end keys, so the search below has a key on both
  // sides.
  if (t >= keys_.back().time) return keys_.back().value;

  // first key after t; keys_[i - 1].time <= t < keys_[i].time
  const auto it =
      std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const CurveKey& k) { return v < k.time; });
  const CurveKey& a = *(it - 1);
  const CurveKey& b = *it;
  const float dt = b.time - a.time;
  if (!(dt > 0.0f)) return b.value;
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;

  const float s = (t - a.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time, so dt rescales them to s, which runs from 0 to 1.
  // EaseInOut(0, 0, 2, 10) at t = 0.5 has s = 0.25 and h01 = 0.15625, giving 1.5625.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
