#pragma once

#include <functional>
#include <string>
#include <string_view>
#include "engine/core/ClassState.h"

#include "engine/core/Event.h"
#include "engine/platform/WallClock.h"
#include "engine/scene/Behaviour.h"
#include "engine/services/AdMediation.h"
#include "engine/services/EventOutbox.h"

// The one front between the game and the ad mediation service. It lives on the start-up scene and
// survives scene loads: it starts the service, keeps one interstitial and one rewarded ad loaded
// (retrying failed loads after 2, 4, 8, ... s), decides whether an interstitial may be shown, runs
// the rewarded flow and reports every step of every ad, each after a reachability probe.
class AdsHelper : public engine::Behaviour {
 public:
  using TimePoint = engine::WallClock::TimePoint;
  static constexpr int kProbeSeconds = 5;
  static constexpr int kInterstitialWatchProbeSeconds = 7;
  static constexpr int kInterstitialLevelThreshold = 5;  // an interstitial needs more levels won

  float interstitialInterval = 30;
  TimePoint interstitialTimer = TimePoint::min();
  engine::ConsentDialogState InitState = engine::ConsentDialogState::Unknown;
  bool Inited = false;
  engine::Event<> OnInited;
  bool Initialized = false;
  std::string interstitialAdUnitId;
  std::string rewardedAdUnitId;
  std::string bannerAdUnitId = "no banner unit";
  int interstitialRetryAttempt = 0;
  int rewardedRetryAttempt = 0;
  bool RewardedIsActive = false;
  std::string RewardedPlacement;
  std::function<void(bool)> RewardedCB;
  std::string rewardedStatus = "canceled";

  template <class F>
  static void Describe(F& f) {
    f.Field("interstitialInterval", &AdsHelper::interstitialInterval);
  }

  // The shared front (the first one created), or null.
  static AdsHelper* Instance() { return instance.Get(); }

  void Awake() override;
  void Start() override { Init(); }
  void OnDestroy() override;

  void Init();

  // The operations the game calls; each acts on the shared front and does nothing without one.
  // Records the placement, reports availability and says whether a rewarded ad is loaded.
  static bool IsRewardedReady(std::string_view place);
  // Shows the loaded rewarded ad; cb(true) once the reward is earned, never cb(false).
  static void ShowRewarded(std::function<void(bool)> cb);
  // Shows an interstitial when the interval has passed, one is loaded and enough levels are won.
  static void ShowInterstitial();
  // The user's consent, handed to the ad service (the terms pop-up).
  static void SetHasUserConsent(bool consent);
  static bool HasUserConsent();
  static const std::string& LastPlacement();

  // The reachability probe: a HEAD request to echoServer with the time-out in whole seconds;
  // callback(true) only for an answer 200 without a network or protocol error. Without a probe
  // address or services the callback gets false at once.
  static void CheckInternetConnection(std::function<void(bool)> callback, int timeout,
                                      const std::string& echoServer);

  // The banner is not used by the game: no banner unit is configured.
  void InitializeBannerAds();
  void ShowBanner();
  void HideBanner();

  void InitializeInterstitialAds();
  void LoadInterstitial();
  void InitializeRewardedAds();
  void LoadRewardedAd();

  void OnInterstitialLoadedEvent(const std::string& adUnitId);
  void OnInterstitialFailedEvent(const std::string& adUnitId, int errorCode);
  void InterstitialFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
  void OnInterstitialDisplayedEvent(const std::string& adUnitId);
  void OnInterstitialDismissedEvent(const std::string& adUnitId);
  void OnInterstitialAdWatchedEvent(const std::string& adUnitId);
  void OnRewardedAdLoadedEvent(const std::string& adUnitId);
  void OnRewardedAdFailedEvent(const std::string& adUnitId, int errorCode);
  void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
  void OnRewardedAdDisplayedEvent(const std::string& adUnitId);
  void OnRewardedAdClickedEvent(const std::string& adUnitId);
  void OnRewardedAdDismissedEvent(const std::string& adUnitId);
  void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const std::string& label, int amount);

  // Seconds until the retry of a load that failed for the attempt-th time in a row: 2^attempt.
  static double RetryDelay(int attempt);

  static void ResetClassState();
  ENGINE_CLASS_STATE(AdsHelper, &AdsHelper::ResetClassState, &AdsHelper::ResetClassState);

 private:
  static inline engine::Ref<AdsHelper> instance;
  static inline bool _consent = false;  // remembered also without a running ad service

  bool IsLoaded(engine::AdKind kind) const;
  TimePoint Now() const;
  // Probes, then sends the report built when the probe has finished.
  void Report(int timeout, std::function<void(AdsHelper&, engine::EventParams&)> build,
              std::string eventName);
  void Subscribe(engine::AdKind kind);

  struct Subscriptions {
    engine::Subscription loaded, loadFailed, displayFailed, displayed, hidden, hiddenWatched, clicked, reward;
  };
  Subscriptions interstitialSubs_, rewardedSubs_;
};
