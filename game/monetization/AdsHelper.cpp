#include "game/monetization/AdsHelper.h"

bool AdsHelper::IsRewardedReady(std::string_view placement) {
  _placement = placement;
  return false;
}

void AdsHelper::ShowRewarded(std::function<void(bool)>) {}

void AdsHelper::ShowInterstitial() {
  ++_interstitials;
}

void AdsHelper::ResetClassState() {
  _placement.clear();
  _interstitials = 0;
  _consent = false;
}
