#pragma once

#include <string_view>

namespace engine {

// A component whose own properties animation clips may drive (interface rectangles, images, ...).
// Clips name such a property beside a path ("anchoredPosition", "opacity"); when a clip starts, the
// animator offers the property to the components of the target object that implement this interface,
// in component order, and keeps the first that accepts it for the rest of the clip.
class AnimationTarget {
 public:
  virtual ~AnimationTarget() = default;

  // Sets an animated property from count values. Returns false, changing nothing, when the component
  // has no such property or count does not fit it. Called once per frame per bound property.
  virtual bool ApplyAnimated(std::string_view property, const float* values, int count) = 0;
};

}  // namespace engine
