/*
 * Feeds level and rating data to the outside services in two ways. The plain level calls send a
 * metrics event, flush it, write a log line and report to the progression service; the record
 * calls keep a copy in a static list and hand the fields to the Pelmora front. The services are
 * looked up anew in each call that uses them directly, and without them the plain calls send
 * nothing.
 */
#include "game/monetization/AnalyticsHelper.h"

#include "engine/platform/StoredSettings.h"
#include "engine/services/Services.h"
#include "game/core/SaturatingInt.h"
#include "game/monetization/GameServices.h"

namespace {
const engine::Color kGreen{0, 1, 0, 1};

double SecondsSinceSceneLoad() {
  const engine::World* world = engine::World::Current();
  return world ? world->GetTime().TimeSinceLevelLoad() : 0.0;
}

void WriteLog(engine::Services& s, const std::string& key, const std::string& value) {
  s.Log().Write(key, value, "Analytics", kGreen);
}

}  // namespace

void AnalyticsHelper::Init() {
  engine::Services* s = GameServices();
  if (!s) return;
  Pelmora::AnalyticsHelper::Init();
  WriteLog(*s, "Init", "");
}

void AnalyticsHelper::SendMetricsEvent(const std::string& name, engine::EventParams parameters) {
  if (engine::Services* s = GameServices()) s->Metrics().SendEvent(name, std::move(parameters));
}

std::string AnalyticsHelper::GetAnalyticLevelName(int level) {
  return "Level_" + std::to_string(level);
}

int AnalyticsHelper::GetCurrentLevelIndex() {
  engine::World* world = engine::World::Current();
  return world ? world->Settings().GetInt(KEY_Level, 1) : 1;
}

std::string AnalyticsHelper::GetCurrentLevelName() {
  return GetAnalyticLevelName(GetCurrentLevelIndex());
}

void AnalyticsHelper::IncrementLevel() {
  engine::World* world = engine::World::Current();
  if (!world) return;
  // An absent key reads as 1, so the first call stores 2; the saturating sum keeps the largest int
  // from wrapping round.
  world->Settings().SetInt(KEY_Level, saturating::Add(GetCurrentLevelIndex(), 1));
  world->Settings().Commit();
}

// The level comes from the caller and is not compared with the stored counter, which
// IncrementLevel moves on separately.
void AnalyticsHelper::OnLevelStarted(int level) {
  const std::string name = GetAnalyticLevelName(level);
  SendMetricsEvent("level_start", {{"level", name}});
  engine::Services* s = GameServices();
  if (!s) return;
  // SendMetricsEvent only hands the event over, so the flush sends the level start without waiting
  // for the next batch.
  s->Metrics().Flush();
  WriteLog(*s, "StartLevel", name);
  s->Progression().ReportProgression(engine::ProgressionStatus::Start, "Game", name);
}

namespace {
// Shared by win and loss, which differ only in result, progress (100 or 0), log key and
// progression status. The time counts from the scene load, not from OnLevelStarted.
void FinishLevel(int level, bool won) {
  const std::string name = AnalyticsHelper::GetAnalyticLevelName(level);
  AnalyticsHelper::SendMetricsEvent(
      "level_finish",
      {{"level", name}, {"result", won}, {"time", SecondsSinceSceneLoad()}, {"progress", won ? 100 : 0}});
  engine::Services* s = GameServices();
  if (!s) return;
  s->Metrics().Flush();
  WriteLog(*s, won ? "CompleteLevel" : "FailLevel", name);
  s->Progression().ReportProgression(
      won ? engine::ProgressionStatus::Complete : engine::ProgressionStatus::Fail, "Game", name);
}
}  // namespace

void AnalyticsHelper::CompleteLevel(int level) {
  FinishLevel(level, true);
}

void AnalyticsHelper::FailLevel(int level) {
  FinishLevel(level, false);
}

void AnalyticsHelper::MetricsLevelStartEvent(const LevelStartRecord& r) {
  // Kept before it is handed on, so StartRecords has it whatever the services do; the list grows
  // until ResetClassState.
  _starts.push_back(r);
  Pelmora::AnalyticsHelper::MetricsLevelStartEvent(r.level_number, r.level_name, r.level_count, r.level_loop,
                                                   r.level_random, r.level_type, r.game_mode, r.level_diff);
}

void AnalyticsHelper::MetricsLevelFinishEvent(const LevelFinishRecord& r) {
  _finishes.push_back(r);
  Pelmora::AnalyticsHelper::MetricsLevelFinishEvent(
      r.level_number, r.level_name, r.level_count, r.level_diff, r.level_loop, r.result, r.progress,
      r.level_random, r.level_type, r.game_mode, r.continue_, r.time, r.progress);
}

void AnalyticsHelper::MetricsRateUsEvent(const std::string& show_reason, int rate_result) {
  _rates.emplace_back(show_reason, rate_result);
  Pelmora::AnalyticsHelper::MetricsRateUsEvent(show_reason, rate_result);
}

void AnalyticsHelper::ResetClassState() {
  _rates.clear();
  _starts.clear();
  _finishes.clear();
}
