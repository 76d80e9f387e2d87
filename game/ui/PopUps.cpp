#include "engine/core/Log.h"
#include "game/core/TempSaveLoad.h"
#include "game/monetization/AdsHelper.h"
#include "game/monetization/AnalyticsHelper.h"
#include "game/ui/RateUsPopUp.h"
#include "game/ui/TermsPopUp.h"
#include "game/ui/UIManager.h"

namespace Pelmora {

namespace {
// Until the system's address opener is connected, the request is written to the log.
void OpenAddress(const std::string& address) {
  engine::Log::Info("Open address: " + address);
}
}  // namespace

void RateUsPopUp::HidePopUp() {
  IUIPopUp::HidePopUp();
  AnalyticsHelper::MetricsRateUsEvent("new_version", 0);
  if (UIManager::IsInitiated()) UIManager::Instance()->InvokeNewImposterOffer();
}

void RateUsPopUp::HideWithoutAnalytics() {
  IUIPopUp::HidePopUp();
}

void RateUsPopUp::Rate() {
  OpenAddress(StorePage);
  AnalyticsHelper::MetricsRateUsEvent("new_version", 5);
  IUIPopUp::HidePopUp();
}

void TermsPopUp::HidePopUp() {
  IUIPopUp::HidePopUp();
  AdsHelper::SetHasUserConsent(true);
  TempSaveLoad::SetInt(KEY_IsShowTerms, 1);
}

void TermsPopUp::OpenLink() {
  OpenAddress(PrivacyPolicyPage);
}

}  // namespace Pelmora
