#pragma once

#include <string>

#include "game/ui/IUIPopUp.h"

namespace Pelmora {

// Asks the player to rate the game, once per install (the screens decide when).
class RateUsPopUp : public IUIPopUp {
 public:
  // The address opened by the link (a setting of the build).
  static inline std::string StorePage = "https://example.com/mergecrowd/store";
  template <class F>
  static void Describe(F& f) {
    IUIPopUp::Describe(f);
  }
  // The close control: closes, reports "no rating" and brings the unit offer.
  void HidePopUp() override;
  void HideWithoutAnalytics();
  // The rate control: opens the store page, reports the rating and closes (no unit offer).
  void Rate();
};

}  // namespace Pelmora
