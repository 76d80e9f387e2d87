/*
 * Drives one ad cycle per kind through callbacks of the mediation service. Start runs Init, whose
 * completion callback subscribes the handlers and requests the first interstitial and rewarded ad;
 * from then on a failed load is retried after a growing delay, and a closed or undisplayable ad
 * leads straight to the next load. The static calls of the game go to the shared instance, where
 * interstitialTimer, RewardedCB and rewardedStatus carry state between a request and the later
 * events. Reports wait for a reachability probe, so they read such state when the probe ends and
 * not when the event happened.
 */
#include "game/monetization/AdsHelper.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"
#include "engine/scene/GameObject.h"
#include "engine/services/Services.h"
#include "game/core/TempSaveLoad.h"
#include "game/monetization/AnalyticsHelper.h"
#include "game/monetization/GameServices.h"
#include "game/ui/UIManager.h"

using engine::AdKind;
using engine::EventParams;

namespace {
const char* const kAfterLevel = "after_level";

engine::AdMediation* Mediation() {
  engine::Services* s = GameServices();
  return s ? &s->Ads() : nullptr;
}

// Joins the pairs as key=value with commas, for example "ad_type=rewarded, connection=1". The
// branch for bool has to come before the general one, where std::to_string would turn true into 1.
std::string ParamsText(const EventParams& params) {
  std::string text;
  for (const auto& p : params) {
    if (!text.empty()) text += ", ";
    text += p.key + "=";
    std::visit(
        [&text](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::string>)
            text += v;
          else if constexpr (std::is_same_v<V, bool>)
            text += v ? "true" : "false";
          else
            text += std::to_string(v);
        },
        p.value);
  }
  return text;
}
}  // namespace

void AdsHelper::Awake() {
  // Marking the extra front as initialized makes Init return at once should its Start still run,
  // so it does not start the ad service a second time.
  if (instance && instance.Get() != this) {
    // the front of the start-up scene stays; a level opened on its own brings one of its own
    Initialized = true;
    GetWorld().Destroy(&GetGameObject());
    return;
  }
  if (!instance) {
    instance = this;
    GetTransform().SetParent(nullptr);
    GetWorld().DontDestroyOnLoad(GetGameObject());
  }
  if (engine::Services* s = GameServices()) {
    interstitialAdUnitId = s->Settings().interstitial_ad_unit_id;
    rewardedAdUnitId = s->Settings().rewarded_ad_unit_id;
  }
}

void AdsHelper::OnDestroy() {
  if (engine::AdMediation* ads = Mediation()) {
    auto drop = [](engine::AdCallbacks& c, Subscriptions& s) {
      c.loaded.Unsubscribe(s.loaded);
      c.loadFailed.Unsubscribe(s.loadFailed);
      c.displayFailed.Unsubscribe(s.displayFailed);
      c.displayed.Unsubscribe(s.displayed);
      c.hidden.Unsubscribe(s.hidden);
      c.hidden.Unsubscribe(s.hiddenWatched);
      c.clicked.Unsubscribe(s.clicked);
      c.rewardReceived.Unsubscribe(s.reward);
    };
    drop(ads->Callbacks(AdKind::Interstitial), interstitialSubs_);
    drop(ads->Callbacks(AdKind::Rewarded), rewardedSubs_);
  }
}

void AdsHelper::Init() {
  if (Initialized) return;
  engine::Log::Debug("AdsHelper.Init");
  // Set before the services are looked up, so a run without them is not tried again by a later
  // Init call.
  Initialized = true;
  interstitialTimer = TimePoint::min();
  InitState = engine::ConsentDialogState::Unknown;
  Inited = false;
  engine::Services* s = GameServices();
  if (!s) return;
  // The service may answer after this object is gone, so the callback holds a Ref and stops when
  // it is empty.
  engine::Ref<AdsHelper> self(this);
  s->Ads().Initialize(s->Settings().sdk_key, [self](engine::ConsentDialogState state) {
    AdsHelper* me = self.Get();
    if (!me) return;
    me->Inited = true;
    me->InitState = state;
    me->Invoke(
        [] {
          // Looked up when the second has passed, so a UIManager created in the meantime is found
          // too; without one no terms are shown.
          engine::World* world = engine::World::Current();
          UIManager* ui = UIManager::IsInitiated() ? UIManager::Instance()
                                                   : (world ? world->FindObjectOfType<UIManager>() : nullptr);
          if (ui) ui->ShowTerms();
        },
        1.0f);
    // Subscribing and loading wait until the service has answered, and run before OnInited, so its
    // listeners find both first loads already requested.
    me->InitializeInterstitialAds();
    me->InitializeRewardedAds();
    if (me->OnInited.Count() > 0) me->OnInited.Invoke();
  });
}

AdsHelper::TimePoint AdsHelper::Now() const {
  engine::Services* s = GameServices();
  return s ? s->Clock().Now() : std::chrono::system_clock::now();
}

bool AdsHelper::IsLoaded(AdKind kind) const {
  engine::AdMediation* ads = Mediation();
  return ads && ads->IsReady(kind, kind == AdKind::Interstitial ? interstitialAdUnitId : rewardedAdUnitId);
}

double AdsHelper::RetryDelay(int attempt) {
  return std::pow(2.0, attempt);
}

// ---- the probe and the reports ----

void AdsHelper::CheckInternetConnection(std::function<void(bool)> callback, int timeout,
                                        const std::string& echoServer) {
  engine::Services* s = GameServices();
  if (!s || echoServer.empty()) {
    callback(false);
    return;
  }
  s->Http().Head(echoServer, timeout, [callback = std::move(callback)](const engine::HttpResponse& r) {
    callback(engine::HttpClient::Reachable(r));
  });
}

// Since build runs after the probe, it sees the front as it is then: a placement changed within
// those seconds appears in the report. A value that must date from the call has to be captured, as
// IsRewardedReady does with its loaded flag.
void AdsHelper::Report(int timeout, std::function<void(AdsHelper&, EventParams&)> build,
                       std::string eventName) {
  engine::Services* s = GameServices();
  const std::string probe = s ? s->Settings().probe_url : std::string();
  engine::Ref<AdsHelper> self(this);
  CheckInternetConnection(
      [self, build = std::move(build), eventName = std::move(eventName)](bool reachable) {
        AdsHelper* me = self.Get();
        if (!me) return;  // the probe belongs to the front's object
        EventParams params;
        build(*me, params);
        // Added after build, because the builders assign the whole list and would wipe an entry
        // put in earlier.
        params.push_back({"connection", reachable ? 1 : 0});
        AnalyticsHelper::SendMetricsEvent(eventName, std::move(params));
      },
      timeout, probe);
}

// ---- interstitials ----

void AdsHelper::ShowInterstitial() {
  AdsHelper* me = Instance();
  engine::Log::Debug("AdsHelper.ShowInterstitial");
  if (!me) return;
  const TimePoint now = me->Now();
  // The minimum means no attempt so far and is tested apart, because subtracting it from the
  // present time would overflow. With an interval of 30, a call after 12 s returns here and one
  // after exactly 30 s goes on.
  if (me->interstitialTimer != TimePoint::min()) {
    const double elapsed = std::chrono::duration<double>(now - me->interstitialTimer).count();
    if (elapsed < me->interstitialInterval) return;
  }
  // The interval counts from this attempt, whether or not an ad is then shown; a call refused
  // above leaves the timer alone.
  me->interstitialTimer = now;
  const bool loaded = me->IsLoaded(AdKind::Interstitial);
  // The comparison is strict: when LastComplitedLevel gives 5 nothing is shown, and from 6 on a
  // loaded ad is.
  if (loaded && TempSaveLoad::LastComplitedLevel() > kInterstitialLevelThreshold) {
    me->Report(
        kProbeSeconds,
        [](AdsHelper&, EventParams& p) {
          p = {{"ad_type", std::string("interstitial")},
               {"placement", std::string(kAfterLevel)},
               {"result", std::string("success")}};
        },
        "video_ads_available");
    // Needs no null test, because loaded is true only if IsLoaded found the service.
    Mediation()->Show(AdKind::Interstitial, me->interstitialAdUnitId);
  }
  engine::Log::Debug(std::string("AdsHelper.ShowInterstitial, ready: ") + (loaded ? "true" : "false"));
}

void AdsHelper::InitializeInterstitialAds() {
  engine::AdMediation* ads = Mediation();
  if (!ads) return;
  engine::AdCallbacks& c = ads->Callbacks(AdKind::Interstitial);
  engine::Ref<AdsHelper> self(this);
  auto& s = interstitialSubs_;
  s.loaded = c.loaded.Subscribe([self](const std::string& id) {
    if (self) self->OnInterstitialLoadedEvent(id);
  });
  s.loadFailed = c.loadFailed.Subscribe([self](const std::string& id, int code) {
    if (self) self->OnInterstitialFailedEvent(id, code);
  });
  s.displayFailed = c.displayFailed.Subscribe([self](const std::string& id, int code) {
    if (self) self->InterstitialFailedToDisplayEvent(id, code);
  });
  s.hidden = c.hidden.Subscribe([self](const std::string& id) {
    if (self) self->OnInterstitialDismissedEvent(id);
  });
  s.displayed = c.displayed.Subscribe([self](const std::string& id) {
    if (self) self->OnInterstitialDisplayedEvent(id);
  });
  // The hidden event gets two handlers, one to load the next ad and one to report the watched one,
  // with a handle each so that OnDestroy can drop both.
  s.hiddenWatched = c.hidden.Subscribe([self](const std::string& id) {
    if (self) self->OnInterstitialAdWatchedEvent(id);
  });
  LoadInterstitial();
}

void AdsHelper::LoadInterstitial() {
  if (engine::AdMediation* ads = Mediation()) ads->Load(AdKind::Interstitial, interstitialAdUnitId);
}

void AdsHelper::OnInterstitialLoadedEvent(const std::string&) {
  // A success ends the run of failures, so the next failure waits 2 s again.
  interstitialRetryAttempt = 0;
}

void AdsHelper::OnInterstitialFailedEvent(const std::string&, int) {
  // Raised before the delay is computed: the first failure waits 2^1 = 2 s, the third in a row 2^3
  // = 8 s.
  interstitialRetryAttempt += 1;
  Invoke([this] { LoadInterstitial(); }, static_cast<float>(RetryDelay(interstitialRetryAttempt)));
}

void AdsHelper::InterstitialFailedToDisplayEvent(const std::string&, int) {
  Report(
      kProbeSeconds,
      [](AdsHelper&, EventParams& p) {
        p = {{"ad_type", std::string("interstitial")}, {"result", std::string("failed")}};
      },
      "video_ads_started");
  LoadInterstitial();
}

void AdsHelper::OnInterstitialDisplayedEvent(const std::string&) {
  Report(
      kProbeSeconds,
      [](AdsHelper&, EventParams& p) {
        p = {{"ad_type", std::string("interstitial")},
             {"placement", std::string(kAfterLevel)},
             {"result", std::string("start")}};
      },
      "video_ads_started");
}

void AdsHelper::OnInterstitialDismissedEvent(const std::string&) {
  LoadInterstitial();
}

void AdsHelper::OnInterstitialAdWatchedEvent(const std::string&) {
  Report(
      kInterstitialWatchProbeSeconds,
      [](AdsHelper&, EventParams& p) {
        p = {{"ad_type", std::string("interstitial")},
             {"placement", std::string(kAfterLevel)},
             {"result", std::string("watched")}};
      },
      "video_ads_watch");
}

// ---- rewarded ads ----

bool AdsHelper::IsRewardedReady(std::string_view place) {
  AdsHelper* me = Instance();
  if (!me) return false;
  // Stored even if no ad is loaded. ShowRewarded takes no place itself, so its start report and
  // the later watch report name the place asked about last.
  me->RewardedPlacement = std::string(place);
  const bool loaded = me->IsLoaded(AdKind::Rewarded);
  me->Report(
      kProbeSeconds,
      [loaded](AdsHelper& h, EventParams& p) {
        p = {{"ad_type", std::string("rewarded")},
             {"placement", h.RewardedPlacement},
             {"result", std::string(loaded ? "success" : "not_available")}};
      },
      "video_ads_available");
  return loaded;
}

void AdsHelper::ShowRewarded(std::function<void(bool)> cb) {
  if (!cb) {
    engine::Log::Error("AdsHelper.ShowRewarded, callback == null");
    return;
  }
  AdsHelper* me = Instance();
  if (!me) return;
  // Replaces a callback still waiting from an earlier call. It is stored before the readiness
  // test, so without a loaded ad it stays here uncalled.
  me->RewardedCB = std::move(cb);
  if (!me->IsLoaded(AdKind::Rewarded)) return;
  me->Report(
      kProbeSeconds,
      [](AdsHelper& h, EventParams& p) {
        p = {{"ad_type", std::string("rewarded")},
             {"placement", h.RewardedPlacement},
             {"result", std::string("start")}};
      },
      "video_ads_started");
  Mediation()->Show(AdKind::Rewarded, me->rewardedAdUnitId);
  me->RewardedIsActive = true;
}

void AdsHelper::InitializeRewardedAds() {
  engine::AdMediation* ads = Mediation();
  if (!ads) return;
  engine::AdCallbacks& c = ads->Callbacks(AdKind::Rewarded);
  engine::Ref<AdsHelper> self(this);
  auto& s = rewardedSubs_;
  s.loaded = c.loaded.Subscribe([self](const std::string& id) {
    if (self) self->OnRewardedAdLoadedEvent(id);
  });
  s.loadFailed = c.loadFailed.Subscribe([self](const std::string& id, int code) {
    if (self) self->OnRewardedAdFailedEvent(id, code);
  });
  s.displayFailed = c.displayFailed.Subscribe([self](const std::string& id, int code) {
    if (self) self->OnRewardedAdFailedToDisplayEvent(id, code);
  });
  s.displayed = c.displayed.Subscribe([self](const std::string& id) {
    if (self) self->OnRewardedAdDisplayedEvent(id);
  });
  s.clicked = c.clicked.Subscribe([self](const std::string& id) {
    if (self) self->OnRewardedAdClickedEvent(id);
  });
  s.hidden = c.hidden.Subscribe([self](const std::string& id) {
    if (self) self->OnRewardedAdDismissedEvent(id);
  });
  // Only this event pays out RewardedCB; closing the ad leads just to the next load and a report.
  s.reward = c.rewardReceived.Subscribe([self](const std::string& id, const std::string& label, int amount) {
    if (self) self->OnRewardedAdReceivedRewardEvent(id, label, amount);
  });
  LoadRewardedAd();
}

void AdsHelper::LoadRewardedAd() {
  if (engine::AdMediation* ads = Mediation()) ads->Load(AdKind::Rewarded, rewardedAdUnitId);
}

void AdsHelper::OnRewardedAdLoadedEvent(const std::string&) {
  rewardedRetryAttempt = 0;
}

void AdsHelper::OnRewardedAdFailedEvent(const std::string&, int) {
  rewardedRetryAttempt += 1;
  Invoke([this] { LoadRewardedAd(); }, static_cast<float>(RetryDelay(rewardedRetryAttempt)));
}

void AdsHelper::OnRewardedAdFailedToDisplayEvent(const std::string&, int) {
  Report(
      kProbeSeconds,
      [](AdsHelper&, EventParams& p) {
        p = {{"ad_type", std::string("rewarded")}, {"result", std::string("failed")}};
      },
      "video_ads_started");
  LoadRewardedAd();
}

void AdsHelper::OnRewardedAdDisplayedEvent(const std::string&) {}

void AdsHelper::OnRewardedAdClickedEvent(const std::string&) {}

void AdsHelper::OnRewardedAdDismissedEvent(const std::string&) {
  // Requested before the probe starts, so the next ad does not wait for the network answer.
  LoadRewardedAd();
  engine::Services* s = GameServices();
  const std::string probe = s ? s->Settings().probe_url : std::string();
  engine::Ref<AdsHelper> self(this);
  // Does not go through Report, because the status must be logged with the event and put back to
  // canceled afterwards. It is read when the probe ends, so a reward that arrives between the
  // closing and that moment still counts as watched.
  CheckInternetConnection(
      [self](bool reachable) {
        AdsHelper* me = self.Get();
        if (!me) return;
        EventParams p = {{"ad_type", std::string("rewarded")},
                         {"placement", me->RewardedPlacement},
                         {"result", me->rewardedStatus},
                         {"connection", reachable ? 1 : 0}};
        engine::Log::Debug(ParamsText(p));
        AnalyticsHelper::SendMetricsEvent("video_ads_watch", std::move(p));
        me->rewardedStatus = "canceled";
      },
      kProbeSeconds, probe);
}

void AdsHelper::OnRewardedAdReceivedRewardEvent(const std::string&, const std::string&, int) {
  if (RewardedIsActive && RewardedCB) {
    // A rewarded ad restarts the interstitial interval too, so no interstitial follows right after
    // it.
    interstitialTimer = Now();
    // Taken out and cleared before the call, so cb may itself call ShowRewarded and its new
    // callback survives; a repeated reward event finds nothing to pay.
    auto cb = std::move(RewardedCB);
    RewardedCB = nullptr;
    RewardedIsActive = false;
    cb(true);
  }
  // Set outside the condition, so the watch report says watched even when no callback was waiting.
  rewardedStatus = "watched";
}

// ---- consent and banner ----

void AdsHelper::SetHasUserConsent(bool consent) {
  _consent = consent;
  if (engine::AdMediation* ads = Mediation()) ads->SetHasUserConsent(consent);
}

bool AdsHelper::HasUserConsent() {
  // A running service has the last word; the remembered flag answers only without one.
  if (engine::AdMediation* ads = Mediation()) return ads->HasUserConsent();
  return _consent;
}

const std::string& AdsHelper::LastPlacement() {
  static const std::string none;
  AdsHelper* me = Instance();
  return me ? me->RewardedPlacement : none;
}

void AdsHelper::InitializeBannerAds() {
  engine::Log::Debug("AdsHelper: no banner unit is configured (" + bannerAdUnitId + ")");
}
void AdsHelper::ShowBanner() {}
void AdsHelper::HideBanner() {}

void AdsHelper::ResetClassState() {
  instance = nullptr;
  _consent = false;
}
