#pragma once

#include <functional>
#include <string>

#include "engine/core/Event.h"

namespace engine {

enum class ConsentDialogState { Unknown, Applies, DoesNotApply };
enum class AdKind { Interstitial, Rewarded };

// The callbacks of one ad kind; each gets the ad unit id. Raised only on the main thread, when the
// services are pumped.
struct AdCallbacks {
  Event<const std::string&> loaded;
  Event<const std::string&, int> loadFailed;  // error code
  Event<const std::string&, int> displayFailed;
  Event<const std::string&> displayed;
  Event<const std::string&> hidden;
  Event<const std::string&> clicked;
  Event<const std::string&, const std::string&, int> rewardReceived;  // label, amount (rewarded only)
  void Clear() {
    loaded.Clear();
    loadFailed.Clear();
    displayFailed.Clear();
    displayed.Clear();
    hidden.Clear();
    clicked.Clear();
    rewardReceived.Clear();
  }
};

// The ad mediation service as the game's ad front sees it.
class AdMediation {
 public:
  virtual ~AdMediation() = default;
  // Starts the service with the SDK key; the callback gets the consent dialog state once it started.
  virtual void Initialize(const std::string& sdkKey,
                          std::function<void(ConsentDialogState)> onInitialized) = 0;
  virtual bool IsInitialized() const = 0;
  virtual void SetHasUserConsent(bool consent) = 0;
  virtual bool HasUserConsent() const = 0;
  virtual void Load(AdKind kind, const std::string& unitId) = 0;
  virtual bool IsReady(AdKind kind, const std::string& unitId) const = 0;
  virtual void Show(AdKind kind, const std::string& unitId) = 0;
  AdCallbacks& Callbacks(AdKind kind) { return kind == AdKind::Interstitial ? interstitial_ : rewarded_; }
  // Advances the service by seconds and delivers its callbacks.
  virtual void Pump(double seconds) = 0;

 protected:
  AdCallbacks interstitial_;
  AdCallbacks rewarded_;
};

}  // namespace engine
