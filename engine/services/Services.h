#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/scene/World.h"
#include "engine/services/AdMediation.h"
#include "engine/services/AnalyticsServices.h"
#include "engine/services/DevLog.h"
#include "engine/services/EventOutbox.h"
#include "engine/services/ServiceSettings.h"
#include "engine/services/SimulatedAdNetwork.h"

namespace engine {

class AddressOpener;
class HttpClient;
class StoredSettings;
class WallClock;

struct ServicesOptions {
  ServiceSettings settings;
  std::filesystem::path profileDir;  // empty: the outbox lives in memory and nothing is uploaded
  AdViewer adViewer = AdViewer::Watch;
  bool openAddresses = false;  // true: the system opens addresses; false: they are recorded
  uint64_t seed = 1;           // the simulated ad network's own random source
  // Replacements for tests and tools: a clock of their own, an HTTP client of their own.
  std::shared_ptr<WallClock> clock;
  std::shared_ptr<HttpClient> http;
};

// Every outside service of the game with its local implementation, for one run of the game. The
// world pumps them early in every frame (answers, time-outs and ad callbacks reach the game there)
// and commits the event outbox at the end of the frame, before the stored settings.
class Services {
 public:
  // Null with the reason in *error when the outbox cannot be opened. outbox is the profile's outbox when
  // it was opened already (beside the stored settings, on a thread of its own); null: Create opens it.
  static std::unique_ptr<Services> Create(ServicesOptions options, StoredSettings& stored,
                                          std::string* error = nullptr,
                                          std::unique_ptr<EventOutbox> outbox = nullptr);
  ~Services();  // commits the outbox and gives its upload worker 2 s

  // Adds the services' two systems to the world (the pump and the outbox commit). Add them before the
  // stored-settings commit so the outbox is written first.
  void Install(World& world);
  // The services of the world's run, or null.
  static Services* Of(const World& world);

  const ServiceSettings& Settings() const { return options_.settings; }
  HttpClient& Http() { return *http_; }
  AddressOpener& Opener() { return *opener_; }
  const WallClock& Clock() const { return *clock_; }
  AdMediation& Ads() { return *ads_; }
  SimulatedAdNetwork& SimulatedAds() { return *ads_; }
  EventMetrics& Metrics() { return *metrics_; }
  ProgressionAnalytics& Progression() { return *progression_; }
  SocialSdk& Social() { return *social_; }
  Attribution& GetAttribution() { return *attribution_; }
  EventOutbox& Outbox() { return *outbox_; }
  DevLog& Log() { return devLog_; }
  const std::string& SessionId() const { return session_; }

  void Pump(double seconds);
  void Commit();

 private:
  Services() = default;
  ServicesOptions options_;
  std::string session_;
  std::shared_ptr<WallClock> clock_;
  std::unique_ptr<EventOutbox> outbox_;
  std::shared_ptr<HttpClient> http_;
  std::unique_ptr<AddressOpener> opener_;
  std::unique_ptr<SimulatedAdNetwork> ads_;
  std::unique_ptr<EventMetrics> metrics_;
  std::unique_ptr<ProgressionAnalytics> progression_;
  std::unique_ptr<SocialSdk> social_;
  std::unique_ptr<OutboxAttribution> attribution_;
  DevLog devLog_;
};

// Early in the frame: HTTP answers, social start-up and the ad network's callbacks.
class ServicesPumpSystem : public WorldSystem {
 public:
  static constexpr SystemOrder kOrder = SystemOrder::ServicesPump;
  explicit ServicesPumpSystem(Services& services) : services_(services) {}
  void BeginFrame(World& world) override;
  Services& Get() const { return services_; }

 private:
  Services& services_;
};

// At the end of the frame: the frame's events into the outbox, in one transaction.
class OutboxCommitSystem : public WorldSystem {
 public:
  static constexpr SystemOrder kOrder = SystemOrder::EventOutbox;
  explicit OutboxCommitSystem(Services& services) : services_(services) {}
  void EndFrame(World&) override { services_.Commit(); }

 private:
  Services& services_;
};

}  // namespace engine
