/*
 * Picks each star's icon by its index: with three stars, a count of 2 gives star, star,
 * background, and a count of 0 gives backgrounds only.
 */
#include "game/ui/generic/StarsUI.h"

namespace Dravik::UI {

void StarsUI::SetCount(int count) {
  for (size_t i = 0; i < stars.size(); ++i)
    if (engine::Image* img = stars[i].Get())
      img->SetSprite(static_cast<int>(i) < count ? starIcon : starBackgroundIcon);
}

}  // namespace Dravik::UI
