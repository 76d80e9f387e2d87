/*
 * Plays out ad start-up, loading and showing on timers that advance only in Pump. Each ad kind has
 * one slot: Load arms it, Pump turns it Ready or Empty, and a successful Show uses it up, with one
 * ad on screen at a time. Callbacks are queued through Later and run at the end of Pump, so none
 * fires inside the call that caused it. Fill and display failures draw from the same random
 * source, so with a given seed the order of calls affects the results.
 */
#include "engine/services/SimulatedAdNetwork.h"

#include "engine/core/Log.h"
#include "engine/services/ServiceSettings.h"

namespace engine {

// Person has no text form here; unknown text returns false and leaves out unchanged.
bool ParseAdViewer(const std::string& text, AdViewer& out) {
  if (text == "watch")
    out = AdViewer::Watch;
  else if (text == "skip")
    out = AdViewer::Skip;
  else if (text == "none")
    out = AdViewer::None;
  else
    return false;
  return true;
}

AdNetworkConfig AdNetworkConfig::From(const ServiceSettings& s) {
  AdNetworkConfig c;
  // Text other than the two names tested here ends up as Applies.
  c.consent = s.ad_consent_state == "Unknown"        ? ConsentDialogState::Unknown
              : s.ad_consent_state == "DoesNotApply" ? ConsentDialogState::DoesNotApply
                                                     : ConsentDialogState::Applies;
  c.initLatency = s.ad_init_latency_seconds;
  c.fillRate = s.ad_fill_rate;
  c.loadLatency = s.ad_load_latency_seconds;
  c.loadFailureCode = s.ad_load_failure_code;
  c.displayFailureRate = s.ad_display_failure_rate;
  c.displayFailureCode = s.ad_display_failure_code;
  c.interstitialSeconds = s.ad_interstitial_seconds;
  c.rewardedSeconds = s.ad_rewarded_seconds;
  c.closeDelay = s.ad_close_delay_seconds;
  return c;
}

SimulatedAdNetwork::SimulatedAdNetwork(AdNetworkConfig config, uint64_t seed, AdViewer viewer)
    : config_(config), random_(seed), viewer_(viewer) {}

void SimulatedAdNetwork::Initialize(const std::string& sdkKey,
                                    std::function<void(ConsentDialogState)> onInitialized) {
  Log::Info("ad network: starting with SDK key " + MaskSecret(sdkKey));
  // A repeated call during or after start-up is ignored along with its callback; the first
  // callback is the one that runs.
  if (initialized_ || initializing_) return;
  initializing_ = true;
  initTimer_ = config_.initLatency;
  onInitialized_ = std::move(onInitialized);
}

void SimulatedAdNetwork::Load(AdKind kind, const std::string& unitId) {
  Slot& slot = SlotOf(kind);
  // Repeating a load in progress keeps its timer running. Another unit id, or a slot that is
  // already Ready, starts the full wait again and gives up what the slot held.
  if (slot.state == SlotState::Loading && slot.unitId == unitId) return;
  slot.state = SlotState::Loading;
  slot.unitId = unitId;
  slot.timer = config_.loadLatency;
}

bool SimulatedAdNetwork::IsReady(AdKind kind, const std::string& unitId) const {
  const Slot& slot = SlotOf(kind);
  return initialized_ && slot.state == SlotState::Ready && slot.unitId == unitId;
}

void SimulatedAdNetwork::Show(AdKind kind, const std::string& unitId) {
  AdCallbacks& cb = Callbacks(kind);
  Slot& slot = SlotOf(kind);
  // Drawn before the checks, so every Show takes one random value even when it is refused.
  const bool fails = random_.Value() < config_.displayFailureRate;
  if (showing_ || !IsReady(kind, unitId) || fails) {
    const int code = config_.displayFailureCode;
    Later([&cb, unitId, code] { cb.displayFailed.Invoke(unitId, code); });
    // A drawn failure uses up the ready ad, while a Show refused because another ad is running
    // leaves it in place.
    if (fails && slot.state == SlotState::Ready) slot.state = SlotState::Empty;
    return;
  }
  slot.state = SlotState::Empty;  // a shown ad is used up
  showing_ = true;
  current_ = Showing{kind,
                     unitId,
                     0,
                     kind == AdKind::Interstitial ? config_.interstitialSeconds : config_.rewardedSeconds,
                     config_.closeDelay,
                     false};
  Later([&cb, unitId] { cb.displayed.Invoke(unitId); });
}

bool SimulatedAdNetwork::Close() {
  if (!showing_ || !current_.CanClose()) return false;
  Hide();
  return true;
}

void SimulatedAdNetwork::Click() {
  if (!showing_) return;
  AdCallbacks& cb = Callbacks(current_.kind);
  Later([&cb, id = current_.unitId] { cb.clicked.Invoke(id); });
}

// The screen is free at once, though the hidden callback waits for the queue. The id is copied
// because another Show may overwrite current_ before then.
void SimulatedAdNetwork::Hide() {
  showing_ = false;
  AdCallbacks& cb = Callbacks(current_.kind);
  Later([&cb, id = current_.unitId] { cb.hidden.Invoke(id); });
}

void SimulatedAdNetwork::Pump(double seconds) {
  // With a latency of 0.5 and pumps of 0.25 s, the timer goes to 0.25, then 0, and start-up
  // finishes on the second pump.
  if (initializing_ && (initTimer_ -= seconds) <= 0) {
    initializing_ = false;
    initialized_ = true;
    if (onInitialized_) {
      auto fn = std::move(onInitialized_);
      Later([fn, c = config_.consent] { fn(c); });
    }
  }
  for (AdKind kind : {AdKind::Interstitial, AdKind::Rewarded}) {
    Slot& slot = SlotOf(kind);
    // The tests run left to right, so a load timer stands still until start-up is done. The pump
    // that finishes start-up already counts towards waiting loads.
    if (!initialized_ || slot.state != SlotState::Loading || (slot.timer -= seconds) > 0) continue;
    AdCallbacks& cb = Callbacks(kind);
    const bool filled = viewer_ != AdViewer::None && random_.Value() < config_.fillRate;
    slot.state = filled ? SlotState::Ready : SlotState::Empty;
    if (filled)
      Later([&cb, id = slot.unitId] { cb.loaded.Invoke(id); });
    else
      Later([&cb, id = slot.unitId, code = config_.loadFailureCode] { cb.loadFailed.Invoke(id, code); });
  }
  if (showing_) {
    current_.elapsed += seconds;
    // This comes before the hide below, so the reward is queued ahead of hidden when both fall in
    // one pump.
    if (current_.kind == AdKind::Rewarded && !current_.rewarded && current_.elapsed >= current_.duration) {
      current_.rewarded = true;
      AdCallbacks& cb = Callbacks(AdKind::Rewarded);
      Later([&cb, id = current_.unitId] { cb.rewardReceived.Invoke(id, "reward", 1); });
    }
    // With a close delay of 2 and a length of 15, Skip hides a rewarded ad at about 2 s, without a
    // reward. If one long pump passes both, the reward is granted and the next branch hides the
    // ad. For Person the ad stays until Close.
    if (viewer_ == AdViewer::Skip && current_.CanClose() && !current_.rewarded)
      Hide();
    else if (viewer_ != AdViewer::Person && current_.elapsed >= current_.duration)
      Hide();
  }
  // deliver: callbacks may load or show again; what they queue waits for the next pump
  auto due = std::move(due_);
  // Running from the local list keeps Later's push_back from disturbing the loop below.
  due_.clear();
  for (auto& fn : due) fn();
}

}  // namespace engine
