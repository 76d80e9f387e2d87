/*
 * Implements the analytics services by writing their events into a shared outbox, each under its
 * own channel name. The social service delays its start callbacks until it is pumped. Attribution
 * keeps its id and the time of its last session in the stored settings, so both carry over between
 * runs.
 */
#include "engine/services/AnalyticsServices.h"

#include <cstdio>
#include <random>

#include "engine/core/Log.h"
#include "engine/platform/StoredSettings.h"
#include "engine/platform/WallClock.h"
#include "engine/services/ServiceSettings.h"

namespace engine {

const char* ProgressionStatusName(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    default:
      return "fail";
  }
}

std::string RandomUuid() {
  std::random_device rd;
  std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
  // The masks clear the bits that a version 4 UUID fixes, and the second values set them: the
  // third group starts with 4, the fourth with 8, 9, a or b.
  const uint64_t hi = (gen() & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
  const uint64_t lo = (gen() & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
  // 32 hex digits, 4 hyphens and the closing null.
  char buf[37];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return buf;
}

void OutboxEventMetrics::SendEvent(const std::string& name, EventParams params) {
  outbox_.Add("metrics", name, std::move(params));
}

void OutboxProgressionAnalytics::ReportProgression(ProgressionStatus status, const std::string& part1,
                                                   const std::string& part2) {
  outbox_.Add("progression", "progression",
              {{"status", std::string(ProgressionStatusName(status))}, {"part1", part1}, {"part2", part2}});
}

void OutboxSocialSdk::Start(std::function<void()> onStarted) {
  if (started_) {
    if (onStarted) onStarted();
    return;
  }
  starting_ = true;
  if (onStarted) waiting_.push_back(std::move(onStarted));
}

void OutboxSocialSdk::Pump() {
  if (!starting_) return;
  starting_ = false;
  started_ = true;
  // The list is moved out first because a callback may call Start again; started_ is already true
  // by then, so that call is answered at once.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& cb : waiting) cb();
}

void OutboxSocialSdk::ActivateApp() {
  outbox_.Add("social", "app_activation", {});
}

OutboxAttribution::OutboxAttribution(EventOutbox& outbox, StoredSettings& settings, const WallClock& clock)
    : outbox_(outbox), settings_(settings), clock_(clock) {
  id_ = settings_.GetString(kIdKey);
  if (id_.empty()) {
    id_ = RandomUuid();
    settings_.SetString(kIdKey, id_);
  }
}

void OutboxAttribution::Start(const std::string& devKey, const std::string& appId) {
  if (started_) return;
  started_ = true;
  Log::Info("attribution: started for app " + MaskSecret(appId) + " with developer key " +
            MaskSecret(devKey));
  TrackSession();
}

bool OutboxAttribution::TrackSession() {
  const long long now = clock_.NowMillis() / 1000;
  const std::string last = settings_.GetString(kLastSessionKey);
  long long lastSeconds = 0;
  const bool hasLast = !last.empty() && std::sscanf(last.c_str(), "%lld", &lastSeconds) == 1;
  // With a minimum of 30 and a last session at 100, a call at 129 is refused and one at 130
  // counts. A refused call leaves the stored time alone, so repeated calls do not push the next
  // session back. A missing or unreadable time counts as a new session.
  if (hasLast && now - lastSeconds < minSessionSeconds_) return false;
  settings_.SetString(kLastSessionKey, std::to_string(now));
  ++sessions_;
  outbox_.Add("attribution", "session", {});
  return true;
}

void OutboxAttribution::SendEvent(const std::string& name, const StringParams& params) {
  EventParams p;
  for (const auto& [k, v] : params) p.push_back({k, v});
  outbox_.Add("attribution", name, std::move(p));
}

}  // namespace engine
