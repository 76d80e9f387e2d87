/*
 * Turns a clip's JSON into curves and events, and works out a curve's values at a given time. Load
 * takes the length first, then curves and events, and reports mistakes to the ReadContext while
 * reading on, so one pass can show several. Sample computes values directly; SampleShared puts a
 * small cache in front of it, kept in the curve's mutable fields without a lock, so two threads
 * must not use it on the same curve at once. Property names and widths come from a fixed table
 * plus one process-wide list that RegisterProperty extends, and curves are checked against both as
 * they load.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/anim/AnimationData.h"

namespace engine {

namespace {

struct PropertyEntry {
  std::string name;
  int width;
};

// A function-local static is built on first use, so registering from another file's static
// initialiser still finds the list ready.
std::vector<PropertyEntry>& CustomProperties() {
  static std::vector<PropertyEntry> props{
      {"anchoredPosition", 2}, {"sizeDelta", 2}, {"opacity", 1}, {"color", 4}, {"fillAmount", 1},
  };
  return props;
}

struct BuiltIn {
  const char* name;
  AnimatedProperty kind;
  int width;
  const char* keyShape;
};
// Each width must agree with its keyShape, which only feeds error messages. These names are looked
// up before the custom list, so registering one of them again does not change how it is read.
constexpr BuiltIn kBuiltIns[] = {
    {"position", AnimatedProperty::Position, 3, "[time, x, y, z]"},
    {"rotation", AnimatedProperty::Rotation, 3, "[time, x, y, z] (Euler degrees)"},
    {"scale", AnimatedProperty::Scale, 3, "[time, x, y, z]"},
    {"active", AnimatedProperty::Active, 1, "[time, on]"},
};

std::string KnownPropertyList() {
  std::string s;
  for (const auto& b : kBuiltIns) s += std::string(s.empty() ? "" : ", ") + b.name;
  for (const auto& p : CustomProperties()) s += ", " + p.name;
  return s;
}

// std::to_string gives six decimals, so 0.5 arrives as "0.500000" and leaves as "0.5". The decimal
// point stops the stripping, which keeps the zero in 10: "10.000000" becomes "10." and then "10".
std::string Number(float v) {
  std::string s = std::to_string(v);
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Reads a time at the current path: a number >= 0 and, when the clip has an explicit length, not after it.
bool ReadTime(const Json& j, float& out, float length, bool hasLength, ReadContext& ctx) {
  if (!j.is_number()) {
    ctx.Error("expected a time in seconds, found " + JsonTypeName(j));
    return false;
  }
  out = j.get<float>();
  if (!std::isfinite(out) || out < 0) {
    ctx.Error("time " + Number(out) + " is negative");
    return false;
  }
  // A time equal to the length passes, so a key or event may sit exactly on the clip's end.
  if (hasLength && out > length) {
    ctx.Error("time " + Number(out) + " is after the clip's length " + Number(length));
    return false;
  }
  return true;
}

// The slope at an inner key is the change between its two neighbours divided by the time between
// them. With times 0, 1, 3 and values 0, 2, 6 the middle key gets (6 - 0) / 3 = 2 per second. The
// first and last keys are not visited and keep the 0 from the fill.
void ComputeTangents(AnimationClip::Curve& c) {
  const size_t n = c.times.size();
  const size_t w = static_cast<size_t>(c.width);
  c.tangents.assign(c.values.size(), 0.0f);
  for (size_t i = 1; i + 1 < n; ++i) {
    const float span = c.times[i + 1] - c.times[i - 1];
    // a jump on either side keeps the key flat
    if (span <= 0 || c.times[i] == c.times[i - 1] || c.times[i] == c.times[i + 1]) continue;
    for (size_t k = 0; k < w; ++k)
      c.tangents[i * w + k] = (c.values[(i + 1) * w + k] - c.values[(i - 1) * w + k]) / span;
  }
}

// Returns false if the property or any key is bad, and Load then drops the whole curve. A bad key
// does not end the loop, so later keys are still checked and reported.
bool ReadCurve(const Json& j, AnimationClip::Curve& curve, float length, bool hasLength, float& maxTime,
               ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("a curve is an object {\"path\", \"property\", \"keys\"}, found " + JsonTypeName(j));
    return false;
  }
  anim_data::CheckKnownKeys(j, {"path", "property", "keys", "smooth"}, ctx);
  if (j.contains("path")) {
    PathScope p(ctx, "path");
    Codec<std::string>::Read(j["path"], curve.path, ctx);
  }
  if (j.contains("smooth")) {
    PathScope p(ctx, "smooth");
    Codec<bool>::Read(j["smooth"], curve.smooth, ctx);
  }
  std::string keyShape;
  {
    PathScope p(ctx, "property");
    if (!j.contains("property")) {
      ctx.Error("a curve needs a \"property\" (one of: " + KnownPropertyList() + ")");
      return false;
    }
    if (!j["property"].is_string()) {
      ctx.Error("expected a property name, found " + JsonTypeName(j["property"]));
      return false;
    }
    curve.property = j["property"].get<std::string>();
    bool known = false;
    for (const auto& b : kBuiltIns)
      if (curve.property == b.name) {
        curve.kind = b.kind;
        curve.width = b.width;
        keyShape = b.keyShape;
        known = true;
      }
    if (!known) {
      curve.kind = AnimatedProperty::Custom;
      // Width 0 means the name is in neither list; registered widths are at least 1, so the two
      // cannot be confused.
      curve.width = AnimationClip::PropertyWidth(curve.property);
      if (curve.width == 0) {
        ctx.Error("unknown property \"" + curve.property + "\" (known: " + KnownPropertyList() + ")");
        return false;
      }
      // Builds the shape for messages from the width: 2 gives "[time, v1, v2]".
      keyShape = "[time";
      for (int i = 0; i < curve.width; ++i) keyShape += ", v" + std::to_string(i + 1);
      keyShape += "]";
    }
  }
  // This scope lasts until the function returns, so errors about single keys are also reported
  // under "keys".
  PathScope pk(ctx, "keys");
  if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) {
    ctx.Error(
        "a curve needs a list of keys " + keyShape + ", found " +
        (j.contains("keys") ? (j["keys"].is_array() ? "an empty list" : JsonTypeName(j["keys"])) : "none"));
    return false;
  }
  const Json& keys = j["keys"];
  const size_t w = static_cast<size_t>(curve.width);
  curve.times.reserve(keys.size());
  curve.values.reserve(keys.size() * w);
  bool ok = true;
  for (size_t i = 0; i < keys.size(); ++i) {
    PathScope p(ctx, i);
    const Json& key = keys[i];
    if (!key.is_array() || key.size() != w + 1) {
      ctx.Error("a " + curve.property + " key is " + keyShape + ", found " +
                (key.is_array() ? "a list of " + std::to_string(key.size()) : JsonTypeName(key)));
      ok = false;
      continue;
    }
    float t = 0;
    {
      PathScope pt(ctx, size_t{0});
      if (!ReadTime(key[0], t, length, hasLength, ctx)) {
        ok = false;
        continue;
      }
      // Compares with the last accepted key, as rejected ones are not stored. Equal times pass,
      // which is how a jump is written.
      if (!curve.times.empty() && t < curve.times.back()) {
        ctx.Error("time " + Number(t) + " is before the previous key's " + Number(curve.times.back()) +
                  " (keys are listed in time order)");
        ok = false;
        continue;
      }
    }
    bool keyOk = true;
    // Four slots are enough because built-in widths are at most 3 and RegisterProperty limits the
    // others to 4.
    float v[4] = {0, 0, 0, 0};
    for (size_t k = 0; k < w; ++k) {
      const Json& e = key[k + 1];
      if (e.is_number()) {
        v[k] = e.get<float>();
      } else if (e.is_boolean() && curve.kind == AnimatedProperty::Active) {
        v[k] = e.get<bool>() ? 1.0f : 0.0f;
      } else {
        PathScope pv(ctx, k + 1);
        ctx.Error("expected a number, found " + JsonTypeName(e));
        keyOk = false;
      }
      if (keyOk && !std::isfinite(v[k])) {
        PathScope pv(ctx, k + 1);
        ctx.Error("value is not a finite number");
        keyOk = false;
      }
    }
    if (!keyOk) {
      ok = false;
      continue;
    }
    // Time and values are stored together, and only for a fully valid key. This keeps
    // values.size() equal to times.size() * width, which the indexing in Sample and
    // ComputeTangents depends on.
    curve.times.push_back(t);
    curve.values.insert(curve.values.end(), v, v + w);
    maxTime = std::max(maxTime, t);
  }
  // Slopes are computed once all keys are in, since each needs the key after it. A curve with a
  // bad key is about to be dropped, and an Active curve is stepped, so neither needs them.
  if (ok && curve.smooth && curve.kind != AnimatedProperty::Active) ComputeTangents(curve);
  if (curve.kind == AnimatedProperty::Active) curve.smooth = false;
  return ok;
}

}  // namespace

void AnimationClip::Curve::Sample(float t, float* out, int& hint) const {
  const int n = static_cast<int>(times.size());
  const size_t w = static_cast<size_t>(width);
  if (n == 0) {
    for (size_t k = 0; k < w; ++k) out[k] = 0;
    return;
  }
  // This return and the next one deal with times at or outside the ends, so the search below only
  // sees times strictly between the first and last key.
  if (n == 1 || t <= times[0]) {
    for (size_t k = 0; k < w; ++k) out[k] = values[k];
    hint = 0;
    return;
  }
  if (t >= times[static_cast<size_t>(n - 1)]) {
    const size_t base = static_cast<size_t>(n - 1) * w;
    for (size_t k = 0; k < w; ++k) out[k] = values[base + k];
    hint = n - 2;
    return;
  }
  // segment i with times[i] <= t < times[i + 1]
  auto fits = [&](int i) {
    // The half-open test can never choose a segment between two keys at the same time, so the
    // division by d below is never by zero. With times 0, 0.5, 0.5, 1 and t = 0.5, segment 2 fits,
    // giving the value after the jump.
    return i >= 0 && i + 1 < n && times[static_cast<size_t>(i)] <= t && t < times[static_cast<size_t>(i + 1)];
  };
  int i = hint;
  if (!fits(i)) {
    // Forward playback mostly stays in its segment or enters the next, so the binary search is
    // left for larger moves, such as a loop restart.
    if (fits(i + 1))
      i = i + 1;
    else
      i = static_cast<int>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
  }
  hint = i;
  const size_t a = static_cast<size_t>(i);
  const float t0 = times[a], t1 = times[a + 1];
  const float* p0 = &values[a * w];
  const float* p1 = &values[(a + 1) * w];
  if (kind == AnimatedProperty::Active) {
    for (size_t k = 0; k < w; ++k) out[k] = p0[k];
    return;
  }
  const float d = t1 - t0;
  const float u = (t - t0) / d;
  if (!smooth || tangents.empty()) {
    for (size_t k = 0; k < w; ++k) out[k] = p0[k] + (p1[k] - p0[k]) * u;
    return;
  }
  // Cubic Hermite weights. The slopes are per second, so they are multiplied by the segment's
  // duration d to match u, which runs from 0 to 1. Between values 0 and 10 with flat slopes, u =
  // 0.25 gives h01 = 0.15625 and so 1.5625, where a linear blend gives 2.5.
  const float u2 = u * u, u3 = u2 * u;
  const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
  const float* m0 = &tangents[a * w];
  const float* m1 = &tangents[(a + 1) * w];
  for (size_t k = 0; k < w; ++k) out[k] = h00 * p0[k] + h10 * d * m0[k] + h01 * p1[k] + h11 * d * m1[k];
}

// A time hashes to one slot, and a different time landing there overwrites it. The returned
// reference therefore holds its values only until the curve is sampled again, so copy them before
// running code that might do that, as AnimationPlayer::Apply does. A hit leaves hint as it was.
const AnimationClip::Curve::Sampled& AnimationClip::Curve::SampleShared(float t, int& hint) const {
  uint32_t bits = 0;
  std::memcpy(&bits, &t, sizeof bits);
  // The product wraps at 32 bits and the shift leaves a slot from 0 to 7; t = 1.0, for instance,
  // lands in slot 3.
  Sampled& slot = sampled_[(bits * 2654435761u) >> 29];
  static_assert(kSampledSlots == 8, "the slot is the top three bits of the hash");
  // The filled flag is needed because time 0 has all bits zero, the same as timeBits in an unused
  // slot.
  if (slot.filled && slot.timeBits == bits) return slot;
  Sample(t, slot.values, hint);
  if (kind == AnimatedProperty::Rotation) {
    // compared bit for bit, so the rotation is exactly the one the conversion gives
    if (!eulerKnown_ || std::memcmp(eulerBits_, slot.values, sizeof eulerBits_) != 0) {
      std::memcpy(eulerBits_, slot.values, sizeof eulerBits_);
      eulerRotation_ =
          glm::normalize(math::EulerToQuat(Vec3(slot.values[0], slot.values[1], slot.values[2])));
      eulerKnown_ = true;
    }
    slot.rotation = eulerRotation_;
  }
  slot.timeBits = bits;
  slot.filled = true;
  return slot;
}

void AnimationClip::RegisterProperty(std::string name, int width) {
  // The upper limit matches the four-value buffers in ReadCurve, Sampled and Apply; the lower one
  // keeps 0 free to mean unknown.
  width = std::clamp(width, 1, 4);
  for (auto& p : CustomProperties())
    if (p.name == name) {
      // Curves already loaded keep the width they were read with; only later loads see the new
      // one.
      p.width = width;
      return;
    }
  CustomProperties().push_back({std::move(name), width});
}

int AnimationClip::PropertyWidth(std::string_view property) {
  for (const auto& b : kBuiltIns)
    if (property == b.name) return b.width;
  for (const auto& p : CustomProperties())
    if (property == p.name) return p.width;
  return 0;
}

// Never returns null: after errors the clip holds whatever was valid, so a caller learns of
// failure from ctx alone.
std::shared_ptr<AnimationClip> AnimationClip::Load(const std::string& name, const Json& doc,
                                                   ReadContext& ctx) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  if (!doc.is_object()) {
    ctx.Error("a clip is an object {\"length\", \"loop\", \"curves\", \"events\"}, found " +
              JsonTypeName(doc));
    return clip;
  }
  anim_data::CheckKnownKeys(doc, {"length", "loop", "curves", "events"}, ctx);
  if (doc.contains("loop")) {
    PathScope p(ctx, "loop");
    Codec<bool>::Read(doc["loop"], clip->loop, ctx);
  }
  // Length is read before curves and events because their times are checked against it.
  const bool hasLength = doc.contains("length");
  if (hasLength) {
    PathScope p(ctx, "length");
    const Json& l = doc["length"];
    if (!l.is_number() || !std::isfinite(l.get<float>()) || l.get<float>() < 0)
      ctx.Error("expected a length in seconds (0 or more), found " +
                (l.is_number() ? Number(l.get<float>()) : JsonTypeName(l)));
    else
      clip->length = l.get<float>();
  }
  float maxTime = 0;
  if (doc.contains("curves")) {
    PathScope p(ctx, "curves");
    const Json& curves = doc["curves"];
    if (!curves.is_array()) {
      ctx.Error("expected a list of curves, found " + JsonTypeName(curves));
    } else {
      clip->curves.reserve(curves.size());
      for (size_t i = 0; i < curves.size(); ++i) {
        PathScope pi(ctx, i);
        Curve curve;
        if (!ReadCurve(curves[i], curve, clip->length, hasLength, maxTime, ctx)) continue;
        // Path and property together identify a curve. The first one listed is kept and later ones
        // are reported.
        bool duplicate = false;
        for (const auto& other : clip->curves)
          duplicate = duplicate || (other.path == curve.path && other.property == curve.property);
        if (duplicate) {
          ctx.Error("a second \"" + curve.property + "\" curve for path \"" + curve.path + "\"");
          continue;
        }
        clip->curves.push_back(std::move(curve));
      }
    }
  }
  if (doc.contains("events")) {
    PathScope p(ctx, "events");
    const Json& events = doc["events"];
    if (!events.is_array()) {
      ctx.Error("expected a list of events {\"time\", \"name\"}, found " + JsonTypeName(events));
    } else {
      for (size_t i = 0; i < events.size(); ++i) {
        PathScope pi(ctx, i);
        const Json& e = events[i];
        if (!e.is_object()) {
          ctx.Error("an event is an object {\"time\", \"name\"}, found " + JsonTypeName(e));
          continue;
        }
        anim_data::CheckKnownKeys(e, {"time", "name"}, ctx);
        EventKey key;
        bool ok = true;
        {
          PathScope pt(ctx, "time");
          if (!e.contains("time")) {
            ctx.Error("an event needs a \"time\"");
            ok = false;
          } else {
            ok = ReadTime(e["time"], key.time, clip->length, hasLength, ctx);
          }
        }
        {
          PathScope pn(ctx, "name");
          if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty()) {
            ctx.Error("an event needs a \"name\" (a non-empty string)");
            ok = false;
          } else {
            key.name = e["name"].get<std::string>();
          }
        }
        // Time and name are both checked before the event is skipped, so an event wrong in both
        // gets two errors.
        if (!ok) continue;
        maxTime = std::max(maxTime, key.time);
        clip->events.push_back(std::move(key));
      }
      // AnimationPlayer finds its next event by binary search and then walks forward, so the list
      // must be in time order. The stable sort makes events at the same time fire in the order
      // they were listed.
      std::stable_sort(clip->events.begin(), clip->events.end(),
                       [](const EventKey& a, const EventKey& b) { return a.time < b.time; });
    }
  }
  // With a last key at 1.2 and a last event at 1.5 the length becomes 1.5. Without keys or events
  // it is 0, and AnimationPlayer::Step finishes such a clip on its first step, even when looping.
  if (!hasLength) clip->length = maxTime;
  return clip;
}

}  // namespace engine
