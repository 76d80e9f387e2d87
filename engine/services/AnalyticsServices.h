#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/EventOutbox.h"

namespace engine {

class StoredSettings;
class WallClock;

// Event metrics: a named event with a dictionary of text, integer, floating-point or boolean values.
class EventMetrics {
 public:
  virtual ~EventMetrics() = default;
  virtual void SendEvent(const std::string& name, EventParams params) = 0;
  // Sends the unsent events at once.
  virtual void Flush() = 0;
};

enum class ProgressionStatus { Start, Complete, Fail };
const char* ProgressionStatusName(ProgressionStatus s);  // "start", "complete", "fail"

// Progression analytics: start, complete and fail of a two-part level path.
class ProgressionAnalytics {
 public:
  virtual ~ProgressionAnalytics() = default;
  virtual void Start() = 0;
  virtual bool Started() const = 0;
  virtual void ReportProgression(ProgressionStatus status, const std::string& part1,
                                 const std::string& part2) = 0;
};

// The social SDK: started once, then reports the app's activation.
class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  virtual bool IsStarted() const = 0;
  // The completion callback runs on the main thread when the services are pumped.
  virtual void Start(std::function<void()> onStarted) = 0;
  virtual void ActivateApp() = 0;
  virtual void Pump() {}
};

using StringParams = std::vector<std::pair<std::string, std::string>>;

// Attribution: the install's id, counted sessions and named events with text parameters.
class Attribution {
 public:
  virtual ~Attribution() = default;
  // The service's own start-up (developer key and app id from the settings); counts a session. Once a
  // run: a second start does nothing.
  virtual void Start(const std::string& devKey, const std::string& appId) = 0;
  virtual bool Started() const = 0;
  virtual void SetMinTimeBetweenSessions(int seconds) = 0;
  virtual std::string AttributionId() const = 0;
  virtual void SendEvent(const std::string& name, const StringParams& params) = 0;
  virtual std::string ProductName() const = 0;
};

// ---- the local services: every event goes into the outbox ----

class OutboxEventMetrics : public EventMetrics {
 public:
  explicit OutboxEventMetrics(EventOutbox& outbox) : outbox_(outbox) {}
  void SendEvent(const std::string& name, EventParams params) override;
  void Flush() override { outbox_.Flush(); }

 private:
  EventOutbox& outbox_;
};

class OutboxProgressionAnalytics : public ProgressionAnalytics {
 public:
  explicit OutboxProgressionAnalytics(EventOutbox& outbox) : outbox_(outbox) {}
  void Start() override { started_ = true; }
  bool Started() const override { return started_; }
  void ReportProgression(ProgressionStatus status, const std::string& part1,
                         const std::string& part2) override;

 private:
  EventOutbox& outbox_;
  bool started_ = false;
};

class OutboxSocialSdk : public SocialSdk {
 public:
  explicit OutboxSocialSdk(EventOutbox& outbox) : outbox_(outbox) {}
  bool IsStarted() const override { return started_; }
  void Start(std::function<void()> onStarted) override;
  void ActivateApp() override;
  void Pump() override;

 private:
  EventOutbox& outbox_;
  bool starting_ = false;
  bool started_ = false;
  std::vector<std::function<void()>> waiting_;
};

// The install's attribution id is a random UUID kept in the stored settings under kIdKey; the moment
// of the last counted session under kLastSessionKey (wall clock, seconds).
class OutboxAttribution : public Attribution {
 public:
  static constexpr const char* kIdKey = "AttributionId";
  static constexpr const char* kLastSessionKey = "AttributionLastSession";
  OutboxAttribution(EventOutbox& outbox, StoredSettings& settings, const WallClock& clock);
  void Start(const std::string& devKey, const std::string& appId) override;
  bool Started() const override { return started_; }
  void SetMinTimeBetweenSessions(int seconds) override { minSessionSeconds_ = seconds; }
  int MinTimeBetweenSessions() const { return minSessionSeconds_; }
  std::string AttributionId() const override { return id_; }
  void SendEvent(const std::string& name, const StringParams& params) override;
  std::string ProductName() const override { return "Attribution"; }
  // Counts a session when at least the least time has passed since the last counted one.
  bool TrackSession();
  int Sessions() const { return sessions_; }

 private:
  EventOutbox& outbox_;
  StoredSettings& settings_;
  const WallClock& clock_;
  std::string id_;
  int minSessionSeconds_ = 0;
  bool started_ = false;
  int sessions_ = 0;
};

// A random version-4 UUID in its usual text form.
std::string RandomUuid();

}  // namespace engine
