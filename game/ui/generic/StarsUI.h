#pragma once

#include <string>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/ui/Image.h"

namespace Dravik::UI {

// A row of stars: the first count show the star, the others its background.
class StarsUI : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Image>> stars;
  std::string starIcon;
  std::string starBackgroundIcon;

  template <class F>
  static void Describe(F& f) {
    f.Field("stars", &StarsUI::stars);
    f.Field("starIcon", &StarsUI::starIcon);
    f.Field("starBackgroundIcon", &StarsUI::starBackgroundIcon);
  }

  void SetCount(int count);
};

}  // namespace Dravik::UI
