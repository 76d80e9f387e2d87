#pragma once

#include <string_view>

#include <string>

#include "game/ui/IUIPopUp.h"

namespace Pelmora {

// Asks the player to accept the terms; links to the privacy policy.
class TermsPopUp : public IUIPopUp {
 public:
  static constexpr std::string_view KEY_IsShowTerms = "IsShowTerms";
  template <class F>
  static void Describe(F& f) {
    IUIPopUp::Describe(f);
  }
  // The accept control: closes, gives consent to the ad service and stores the acceptance.
  void HidePopUp() override;
  // Opens the privacy-policy page (the setting "privacy_policy_page"); the pop-up stays open.
  void OpenLink();
};

}  // namespace Pelmora
