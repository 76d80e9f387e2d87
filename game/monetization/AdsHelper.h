#pragma once

#include <functional>
#include <string>
#include <string_view>
#include "engine/core/ClassState.h"

// Front of the ad services. No ad network is connected yet: no rewarded ad is ever ready, so the
// rewarded buttons do nothing, and interstitials are only counted.
class AdsHelper {
 public:
  // Records the placement for the ad's reports; whether a rewarded ad can be shown now.
  static bool IsRewardedReady(std::string_view placement);
  // Calls back once with true when the reward was earned; nothing when closed without it.
  static void ShowRewarded(std::function<void(bool)> callback);
  static void ShowInterstitial();
  // The user's consent, handed to the ad service.
  static void SetHasUserConsent(bool consent) { _consent = consent; }
  static bool HasUserConsent() { return _consent; }

  static const std::string& LastPlacement() { return _placement; }
  static int InterstitialRequests() { return _interstitials; }
  static void ResetClassState();
  ENGINE_CLASS_STATE(AdsHelper, &AdsHelper::ResetClassState, &AdsHelper::ResetClassState);

 private:
  static inline std::string _placement;
  static inline int _interstitials = 0;
  static inline bool _consent = false;
};
