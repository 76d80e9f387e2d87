/*
 * Sends named events and reports level progress, along two separate paths. The event methods build
 * a key and value list and pass it through SendAndFlush to the global AnalyticsHelper, then flush
 * the metrics service. StartLevel, CompleteLevel and FailLevel instead report to the progression
 * service, with LevelWasStarted deciding whether an outcome counts. The level index and name come
 * from the global class too, so this one keeps no counter of its own. Service calls made here are
 * skipped while GameServices() gives null.
 */
#include "game/monetization/PelmoraAnalyticsHelper.h"

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "game/monetization/AnalyticsHelper.h"
#include "game/monetization/GameServices.h"

namespace Pelmora {

// ActivateApp has to follow a started social SDK, so it runs directly when the SDK is up and
// otherwise as the callback handed to Start. That callback holds social by reference, so the
// object must outlive the start.
void AnalyticsHelper::Init() {
  engine::Services* s = GameServices();
  if (!s) return;
  s->Progression().Start();
  engine::SocialSdk& social = s->Social();
  if (social.IsStarted())
    social.ActivateApp();
  else
    social.Start([&social] { social.ActivateApp(); });
}

// The leading :: picks the global class. Without it the name would mean this class, and the method
// would call itself without end.
void AnalyticsHelper::SendMetricsEvent(const std::string& name, engine::EventParams parameters) {
  ::AnalyticsHelper::SendMetricsEvent(name, std::move(parameters));
}

// The event is handed over even when there are no services; just the flush is skipped then.
void AnalyticsHelper::SendAndFlush(const std::string& name, engine::EventParams parameters) {
  SendMetricsEvent(name, std::move(parameters));
  if (engine::Services* s = GameServices()) s->Metrics().Flush();
}

void AnalyticsHelper::MetricsLevelStartEvent(int _level, const std::string& _level_name, int _level_count,
                                             int _level_loop, bool _level_random,
                                             const std::string& _level_type, const std::string& _game_mode,
                                             const std::string& _level_diff) {
  engine::Log::Info("Level_Event");
  SendAndFlush("level_start", {{"level_number", _level},
                               {"level_name", _level_name},
                               {"level_count", _level_count},
                               {"level_diff", _level_diff},
                               {"level_loop", _level_loop},
                               {"level_random", _level_random},
                               {"level_type", _level_type},
                               {"game_mode", _game_mode}});
}

// The "progress" key is filled from _progress, the seventh argument.
void AnalyticsHelper::MetricsLevelFinishEvent(int _level, const std::string& _level_name, int _level_count,
                                              const std::string& _level_diff, int _level_loop,
                                              const std::string& _result, int _progress, bool _level_random,
                                              const std::string& _level_type, const std::string& _game_mode,
                                              int _continue, int _time, int /*progress: not sent*/) {
  SendAndFlush("level_finish", {{"level_number", _level},
                                {"level_name", _level_name},
                                {"level_count", _level_count},
                                {"level_diff", _level_diff},
                                {"level_loop", _level_loop},
                                {"result", _result},
                                {"time", _time},
                                {"progress", _progress},
                                {"level_random", _level_random},
                                {"level_type", _level_type},
                                {"continue", _continue},
                                {"game_mode", _game_mode}});
}

void AnalyticsHelper::MetricsRateUsEvent(const std::string& show_reason, int rate_result) {
  SendAndFlush("rate_us", {{"show_reason", show_reason}, {"rate_result", rate_result}});
}

// Widening price to double keeps the rounding of the float: 4.99 is sent as about 4.9899998.
void AnalyticsHelper::PaySucceed(const std::string& inapp_id, const std::string& currency, float price,
                                 const std::string& inapp_type) {
  SendAndFlush("payment_succeed", {{"inapp_id", inapp_id},
                                   {"currency", currency},
                                   {"price", static_cast<double>(price)},
                                   {"inapp_type", inapp_type}});
}

void AnalyticsHelper::MetricsLevelUpEvent(int _level) {
  SendAndFlush("level_up", {{"level", _level}});
}

void AnalyticsHelper::MetricsTutorialEvent(const std::string& _step_name) {
  SendAndFlush("tutorial", {{"step_name", _step_name}});
}

// The flag travels under the key "first_start", which differs from the parameter's name.
void AnalyticsHelper::MetricsTechnicalCohortEvent(const std::string& _step_name, bool _first_step) {
  SendAndFlush("technical", {{"step_name", _step_name}, {"first_start", _first_step}});
}

void AnalyticsHelper::MetricsErrorEvent(const std::string& _type, const std::string& _place,
                                        const std::string& _error_name) {
  SendAndFlush("errors", {{"type", _type}, {"place", _place}, {"error_name", _error_name}});
}

namespace {
// Reads the level name at the moment of the call, so callers must report before they move the
// level on.
void Progression(engine::ProgressionStatus status) {
  if (engine::Services* s = GameServices())
    s->Progression().ReportProgression(status, "Game", AnalyticsHelper::GetCurrentLevelName());
}
}  // namespace

// Opens an attempt. The flag is set even when no service takes the report, so a later outcome
// still counts.
void AnalyticsHelper::StartLevel() {
  LevelWasStarted = true;
  Progression(engine::ProgressionStatus::Start);
}

// The report comes before IncrementLevel, so that Complete carries the name of the level just
// finished and not the next one. Clearing the flag makes a second call do nothing until the next
// StartLevel, which keeps one win from advancing the level twice.
void AnalyticsHelper::CompleteLevel() {
  if (!LevelWasStarted) return;
  Progression(engine::ProgressionStatus::Complete);
  IncrementLevel();
  LevelWasStarted = false;
}

// Closes the attempt without IncrementLevel, so a retry is reported under the same level. A fail
// after a completion is ignored, because the flag is already down.
void AnalyticsHelper::FailLevel() {
  if (!LevelWasStarted) return;
  Progression(engine::ProgressionStatus::Fail);
  LevelWasStarted = false;
}

int AnalyticsHelper::GetCurrentLevelIndex() {
  return ::AnalyticsHelper::GetCurrentLevelIndex();
}

std::string AnalyticsHelper::GetCurrentLevelName() {
  return ::AnalyticsHelper::GetCurrentLevelName();
}

void AnalyticsHelper::IncrementLevel() {
  ::AnalyticsHelper::IncrementLevel();
}

}  // namespace Pelmora
