/*
 * Applies an animated fillAmount through the clamping setter (1.3 becomes 1); the rest goes to
 * Graphic.
 */
#include "engine/ui/Image.h"

namespace engine {

bool Image::ApplyAnimated(std::string_view property, const float* values, int count) {
  if (property == "fillAmount" && count == 1) {
    SetFillAmount(values[0]);
    return true;
  }
  return Graphic::ApplyAnimated(property, values, count);
}

}  // namespace engine
