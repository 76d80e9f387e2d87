#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Fields.h"

namespace engine {

// What a clip curve drives on its target object.
enum class AnimatedProperty : uint8_t {
  Position,  // local position, 3 values
  Rotation,  // local Euler angles in degrees, 3 values, blended as plain numbers (so 0 -> 720 spins twice)
  Scale,     // local scale, 3 values
  Active,    // the object's own active flag, 1 value, stepped (on at 0.5 and above)
  Custom,    // a property of a component implementing AnimationTarget
};

// A clip: key-framed values for parts of an object tree, and named events at key times.
// assets/clips/<name>.json:
//   {"length": 1.0, "loop": true,
//    "curves": [{"path": "Body/ArmL", "property": "rotation", "smooth": true,
//                "keys": [[0, 0,0,0], [0.5, 45,0,0], [1, 0,0,0]]},
//               {"property": "active", "path": "Spark", "keys": [[0, 0], [0.3, 1]]}],
//    "events": [{"time": 0.3, "name": "Animation_AttackHit"}]}
// A key is [time, value...]; "path" is relative to the animated object ("" = the object itself).
// "length" defaults to the latest key or event time. Keys are listed in time order; two keys at the
// same time make a jump. Between keys values blend linearly, or smoothly with "smooth" (each key's
// slope follows its neighbours, flat at the ends); before the first and after the last key a curve
// holds that key's value.
struct AnimationClip {
  static constexpr const char* kFolder = "clips";

  struct Curve {
    std::string path;
    std::string property;  // as in the data, handed to AnimationTarget for Custom curves
    AnimatedProperty kind = AnimatedProperty::Position;
    int width = 3;  // values per key (1 to 4)
    bool smooth = false;
    std::vector<float> times;
    std::vector<float> values;    // times.size() * width
    std::vector<float> tangents;  // slopes per key and value when smooth

    // Writes width values at time t into out. hint is the key segment found last time (any value
    // works; it makes playback forward in time cheap).
    void Sample(float t, float* out, int& hint) const;

    // The values at time t (and for Rotation the normalised local rotation they give), shared by every
    // player that samples the curve at the same time: a crowd that started running together samples
    // each curve once per frame. Exactly what Sample and a rotation write would compute.
    struct Sampled {
      uint32_t timeBits = 0;
      bool filled = false;
      float values[4] = {0, 0, 0, 0};
      Quat rotation{1, 0, 0, 0};
    };
    const Sampled& SampleShared(float t, int& hint) const;

   private:
    static constexpr size_t kSampledSlots = 8;
    mutable Sampled sampled_[kSampledSlots];
    // the Euler angles last turned into a rotation and that rotation: a part held still (a constant
    // curve or a flat stretch of one) converts its angles once, not once per sampled time
    mutable uint32_t eulerBits_[3] = {0, 0, 0};
    mutable Quat eulerRotation_{1, 0, 0, 0};
    mutable bool eulerKnown_ = false;
  };

  struct EventKey {
    float time = 0;
    std::string name;
  };

  std::string name;
  float length = 0;
  bool loop = false;
  std::vector<Curve> curves;
  std::vector<EventKey> events;  // in time order

  static std::shared_ptr<AnimationClip> Load(const std::string& name, const Json& doc, ReadContext& ctx);

  // Properties of components (driven through AnimationTarget) that clips may name, with their number
  // of values. Known from the start: "anchoredPosition" 2, "sizeDelta" 2, "opacity" 1, "color" 4,
  // "fillAmount" 1. Other parts of the engine may add theirs before clips load.
  static void RegisterProperty(std::string name, int width);
  // Number of values of a property name (also "position", "rotation", "scale", "active"); 0 if unknown.
  static int PropertyWidth(std::string_view property);
};

}  // namespace engine
