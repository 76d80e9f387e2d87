/*
 * Gives two pop-ups their own closing: each override first plays the base shrink, then reports or
 * stores the player's answer.
 */
#include "game/core/TempSaveLoad.h"
#include "game/monetization/AdsHelper.h"
#include "game/monetization/AnalyticsHelper.h"
#include "game/monetization/GameServices.h"
#include "game/ui/RateUsPopUp.h"
#include "game/ui/TermsPopUp.h"
#include "game/ui/UIManager.h"

namespace Pelmora {

void RateUsPopUp::HidePopUp() {
  IUIPopUp::HidePopUp();
  AnalyticsHelper::MetricsRateUsEvent("new_version", 0);
  if (UIManager::IsInitiated()) UIManager::Instance()->InvokeNewImposterOffer();
}

void RateUsPopUp::HideWithoutAnalytics() {
  // Names the base version, since a plain HidePopUp() would dispatch to the override, report a 0
  // and bring the unit offer.
  IUIPopUp::HidePopUp();
}

void RateUsPopUp::Rate() {
  OpenServicePage(ServicePage::Store);
  AnalyticsHelper::MetricsRateUsEvent("new_version", 5);
  IUIPopUp::HidePopUp();
}

void TermsPopUp::HidePopUp() {
  IUIPopUp::HidePopUp();
  AdsHelper::SetHasUserConsent(true);
  TempSaveLoad::SetInt(KEY_IsShowTerms, 1);
}

void TermsPopUp::OpenLink() {
  OpenServicePage(ServicePage::PrivacyPolicy);
}

}  // namespace Pelmora
