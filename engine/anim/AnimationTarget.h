#pragma once

#include <string_view>

namespace engine {

// A component whose own properties animation clips may drive (interface rectangles, images, ...).
// Clips name such a property beside a path ("anchoredPosition", "opacity"); the property names and
// value counts a clip may use are listed by AnimationClip::RegisterProperty. When a clip first plays,
// the animator offers the curve's first key to the components of the target object that implement
// this interface, in component order, and keeps the first that accepts it.
class AnimationTarget {
 public:
  virtual ~AnimationTarget() = default;

  // Sets an animated property from count values. Returns false, changing nothing, when the component
  // has no such property or count does not fit it. Called once per frame per bound property.
  virtual bool ApplyAnimated(std::string_view property, const float* values, int count) = 0;
};

}  // namespace engine
