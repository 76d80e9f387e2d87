#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/services/AdMediation.h"

namespace engine {

struct ServiceSettings;

// Who watches the ads of the simulated network: a person in the window (the overlay's close control),
// or a headless policy: watch every ad to its end, close each as soon as the close control appears,
// or get no ads at all (every load fails).
enum class AdViewer { Person, Watch, Skip, None };
bool ParseAdViewer(const std::string& text, AdViewer& out);  // "watch", "skip", "none"

struct AdNetworkConfig {
  ConsentDialogState consent = ConsentDialogState::Applies;
  double initLatency = 0.5;
  double fillRate = 0.9;
  double loadLatency = 1.0;
  int loadFailureCode = 204;
  double displayFailureRate = 0.0;
  int displayFailureCode = -23;
  double interstitialSeconds = 5.0;
  double rewardedSeconds = 15.0;
  double closeDelay = 2.0;
  static AdNetworkConfig From(const ServiceSettings& settings);
};

// A local ad network with the whole surface of a mediation service: loads succeed with the fill rate
// after the load latency, a shown ad runs for its length, a rewarded ad grants its reward only when
// it has run to the end. Time is the time given to Pump (the world's frame time), so a headless run
// with a seed is repeatable.
class SimulatedAdNetwork : public AdMediation {
 public:
  // One ad on screen, for the overlay.
  struct Showing {
    AdKind kind;
    std::string unitId;
    double elapsed = 0;
    double duration = 0;
    double closeDelay = 0;
    bool rewarded = false;  // the reward has been granted
    bool CanClose() const { return elapsed >= closeDelay; }
    double Remaining() const { return duration > elapsed ? duration - elapsed : 0; }
  };

  SimulatedAdNetwork(AdNetworkConfig config, uint64_t seed, AdViewer viewer = AdViewer::Watch);

  void Initialize(const std::string& sdkKey, std::function<void(ConsentDialogState)> onInitialized) override;
  bool IsInitialized() const override { return initialized_; }
  void SetHasUserConsent(bool consent) override { consent_ = consent; }
  bool HasUserConsent() const override { return consent_; }
  void Load(AdKind kind, const std::string& unitId) override;
  bool IsReady(AdKind kind, const std::string& unitId) const override;
  void Show(AdKind kind, const std::string& unitId) override;
  void Pump(double seconds) override;

  AdViewer Viewer() const { return viewer_; }
  void SetViewer(AdViewer viewer) { viewer_ = viewer; }
  const Showing* Current() const { return showing_ ? &current_ : nullptr; }
  // The overlay's controls: close (only once the close control shows) and a tap on the ad.
  bool Close();
  void Click();
  const AdNetworkConfig& Config() const { return config_; }

 private:
  enum class SlotState { Empty, Loading, Ready };
  struct Slot {
    SlotState state = SlotState::Empty;
    std::string unitId;
    double timer = 0;
  };
  Slot& SlotOf(AdKind kind) { return kind == AdKind::Interstitial ? interstitialSlot_ : rewardedSlot_; }
  const Slot& SlotOf(AdKind kind) const {
    return kind == AdKind::Interstitial ? interstitialSlot_ : rewardedSlot_;
  }
  void Later(std::function<void()> fn) { due_.push_back(std::move(fn)); }
  void Hide();

  AdNetworkConfig config_;
  Random random_;
  AdViewer viewer_;
  bool initialized_ = false;
  bool initializing_ = false;
  double initTimer_ = 0;
  std::function<void(ConsentDialogState)> onInitialized_;
  bool consent_ = false;
  Slot interstitialSlot_, rewardedSlot_;
  bool showing_ = false;
  Showing current_{};
  std::vector<std::function<void()>> due_;  // callbacks for the next pump
};

}  // namespace engine
