#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/HttpClient.h"
#include "engine/platform/WallClock.h"
#include "engine/services/Services.h"
#include "engine/testing/TestWorld.h"

namespace fronts_test {

// An HTTP client that holds every request until the test answers it.
class HeldHttpClient : public engine::HttpClient {
 public:
  struct Held {
    engine::HttpRequest request;
    Callback callback;
    bool answered = false;
    engine::HttpResponse response;
  };
  void Send(engine::HttpRequest request, Callback callback) override {
    held.push_back({std::move(request), std::move(callback), false, {}});
  }
  void Pump() override {
    // callbacks may send new requests: deliver only those answered before this pump
    std::vector<Held> ready;
    for (auto it = held.begin(); it != held.end();)
      if (it->answered) {
        ready.push_back(std::move(*it));
        it = held.erase(it);
      } else {
        ++it;
      }
    for (auto& h : ready) h.callback(h.response);
  }
  int Pending() const override { return static_cast<int>(held.size()); }
  // Answers every request held now with the status (0: a network error).
  void AnswerAll(long status) {
    for (auto& h : held) {
      h.answered = true;
      h.response = {};
      h.response.status = status;
      h.response.networkError = status == 0;
      h.response.protocolError = status >= 400;
    }
  }
  std::vector<Held> held;
  std::vector<int> timeouts;  // of every HEAD request, in order
};

// A world with the outside services in memory: a manual wall clock, a held HTTP client, a simulated
// ad network that fills every load after 0.1 s and ads of 3 s (close control after 1 s).
struct FrontsWorld {
  std::shared_ptr<engine::ManualWallClock> clock = std::make_shared<engine::ManualWallClock>();
  std::shared_ptr<HeldHttpClient> http = std::make_shared<HeldHttpClient>();
  std::unique_ptr<engine::Services> services;  // outlives the world, as in the game
  engine::TestWorld tw;

  explicit FrontsWorld(engine::AdViewer viewer = engine::AdViewer::Watch);
  engine::Services& S() { return *services; }
  // Every event the services received so far (committed at the end of each frame).
  std::vector<engine::OutboxEvent> Events(const std::string& name = "");
  // Steps frames until the held probes are answered with status and their reports are in.
  void AnswerProbes(long status = 200);
};

// "key=value" for each parameter, in order.
std::vector<std::string> Params(const engine::OutboxEvent& e);

}  // namespace fronts_test
