/*
 * Builds the world that the monetization tests share and turns its outbox events into values that
 * are easy to compare.
 */
#include "FrontsWorld.h"

#include "engine/platform/StoredSettings.h"
#include "support/TestPaths.h"

namespace fronts_test {

// The world is built first because Create needs its settings. The clock and the HTTP client are
// shared with the services, so a test drives the very objects the services use.
FrontsWorld::FrontsWorld(engine::AdViewer viewer) : tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1}) {
  engine::ServicesOptions o;
  o.settings.probe_url = "http://probe.test/";
  o.settings.interstitial_ad_unit_id = "0123456789abcdef";
  o.settings.rewarded_ad_unit_id = "fedcba9876543210";
  o.settings.ad_init_latency_seconds = 0.1;
  o.settings.ad_fill_rate = 1.0;
  o.settings.ad_load_latency_seconds = 0.1;
  o.settings.ad_interstitial_seconds = 3;
  o.settings.ad_rewarded_seconds = 3;
  o.settings.ad_close_delay_seconds = 1;
  o.adViewer = viewer;
  o.clock = clock;
  o.http = http;
  services = engine::Services::Create(std::move(o), tw->Settings());
  services->Install(tw.world());
}

std::vector<engine::OutboxEvent> FrontsWorld::Events(const std::string& name) {
  std::vector<engine::OutboxEvent> out;
  for (auto& e : services->Outbox().List())
    if (name.empty() || e.name == name) out.push_back(e);
  return out;
}

// Timeouts are noted before the frames run, because Pump removes answered requests from held.
// Requests other than HEAD are answered too, but leave no timeout.
void FrontsWorld::AnswerProbes(long status) {
  for (auto& h : http->held)
    if (h.request.method == "HEAD") http->timeouts.push_back(static_cast<int>(h.request.timeoutSeconds));
  http->AnswerAll(status);
  tw.Frames(2);
}

std::vector<std::string> Params(const engine::OutboxEvent& e) {
  std::vector<std::string> out;
  for (const auto& p : e.params) {
    std::string v = std::visit(
        [](const auto& x) -> std::string {
          using V = std::decay_t<decltype(x)>;
          // Strings and bools need their own branches: std::to_string does not take a string and
          // would print true as 1.
          if constexpr (std::is_same_v<V, std::string>)
            return x;
          else if constexpr (std::is_same_v<V, bool>)
            return x ? "true" : "false";
          else
            return std::to_string(x);
        },
        p.value);
    out.push_back(p.key + "=" + v);
  }
  return out;
}

}  // namespace fronts_test
