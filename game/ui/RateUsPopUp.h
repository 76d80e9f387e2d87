#pragma once

#include <string>

#include "game/ui/IUIPopUp.h"

namespace Pelmora {

// Asks the player to rate the game, once per install (the screens decide when).
class RateUsPopUp : public IUIPopUp {
 public:
  template <class F>
  static void Describe(F& f) {
    IUIPopUp::Describe(f);
  }
  // The close control: closes, reports "no rating" and brings the unit offer.
  void HidePopUp() override;
  void HideWithoutAnalytics();
  // The rate control: opens the store page (the setting "store_page"), reports the rating and closes (no unit
  // offer).
  void Rate();
};

}  // namespace Pelmora
