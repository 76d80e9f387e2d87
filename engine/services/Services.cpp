/*
 * Builds the service objects for one run and ties them to the world's frame. Create opens or takes
 * over the event outbox first, because metrics, progression, social and attribution are all
 * constructed on it. Install adds two systems: one pumps the services with the frame's time, the
 * other commits the outbox when the frame ends. The pump system also serves as the lookup key
 * through which Of finds the services again.
 */
#include "engine/services/Services.h"

#include "engine/core/Log.h"
#include "engine/platform/AddressOpener.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/StoredSettings.h"
#include "engine/platform/WallClock.h"

namespace engine {

std::unique_ptr<Services> Services::Create(ServicesOptions options, StoredSettings& stored,
                                           std::string* error, std::unique_ptr<EventOutbox> outbox) {
  std::unique_ptr<Services> s(new Services());
  s->options_ = std::move(options);
  const ServiceSettings& cfg = s->options_.settings;
  s->clock_ = s->options_.clock ? s->options_.clock : std::make_shared<SystemWallClock>();
  // Only the profile folder decides this, so an outbox passed in without a folder gets no uploader
  // either.
  const bool durable = !s->options_.profileDir.empty();
  s->outbox_ =
      outbox ? std::move(outbox)
             : EventOutbox::Open(durable ? EventOutbox::FileIn(s->options_.profileDir) : ":memory:", error);
  if (!s->outbox_) return nullptr;
  // The outbox gets a bare pointer; clock_ is declared before outbox_ and therefore destroyed
  // after it.
  s->outbox_->SetClock(s->clock_.get());
  s->http_ = s->options_.http ? s->options_.http : std::make_shared<CurlHttpClient>();
  if (s->options_.openAddresses)
    s->opener_ = std::make_unique<SystemAddressOpener>();
  else
    s->opener_ = std::make_unique<RecordingAddressOpener>();
  s->ads_ = std::make_unique<SimulatedAdNetwork>(AdNetworkConfig::From(cfg), s->options_.seed,
                                                 s->options_.adViewer);
  s->metrics_ = std::make_unique<OutboxEventMetrics>(*s->outbox_);
  s->progression_ = std::make_unique<OutboxProgressionAnalytics>(*s->outbox_);
  s->social_ = std::make_unique<OutboxSocialSdk>(*s->outbox_);
  s->attribution_ = std::make_unique<OutboxAttribution>(*s->outbox_, stored, *s->clock_);
  s->session_ = RandomUuid();
  // Attribution must exist by now to supply its id, and the identity is set before the uploader
  // starts.
  s->outbox_->SetIdentity(s->session_, s->attribution_->AttributionId());
  if (durable) {
    UploadConfig up;
    up.url = cfg.collector_url;
    up.batchSize = cfg.upload_batch_size;
    up.intervalSeconds = cfg.upload_interval_seconds;
    up.retrySeconds = cfg.upload_retry_seconds;
    up.retryMaxSeconds = cfg.upload_retry_max_seconds;
    up.timeoutSeconds = cfg.upload_timeout_seconds;
    s->outbox_->StartUploader(up);
  }
  return s;
}

Services::~Services() {
  if (outbox_) {
    // Commit first, so events recorded since the last frame's commit are written before the worker
    // stops. outbox_ is null here when Create gave up early.
    outbox_->Commit();
    outbox_->StopUploader(std::chrono::milliseconds(2000));
  }
}

void Services::Install(World& world) {
  // Both systems keep a reference to this object, so it must outlive their use by the world.
  world.AddSystem<ServicesPumpSystem>(*this);
  world.AddSystem<OutboxCommitSystem>(*this);
}

Services* Services::Of(const World& world) {
  auto* pump = world.GetSystem<ServicesPumpSystem>();
  return pump ? &pump->Get() : nullptr;
}

void Services::Pump(double seconds) {
  http_->Pump();
  social_->Pump();
  ads_->Pump(seconds);
}

void Services::Commit() {
  outbox_->Commit();
}

void ServicesPumpSystem::BeginFrame(World& world) {
  services_.Pump(world.GetTime().unscaledDeltaTime);
}

}  // namespace engine
