#pragma once

#include <string>
#include <utility>
#include <vector>
#include "engine/core/ClassState.h"

#include "engine/services/EventOutbox.h"
#include "game/levels/LevelRecords.h"
#include "game/monetization/PelmoraAnalyticsHelper.h"

// The global analytics front: starts the analytics services, carries the ad reports to the event
// metrics service (without a flush) and offers the plain level progress of the progression service.
class AnalyticsHelper {
 public:
  static constexpr const char* KEY_Level = "AH_GA_Level";

  static void Init();
  // Hands the event over; the service sends it with its next batch.
  static void SendMetricsEvent(const std::string& name, engine::EventParams parameters);

  static std::string GetAnalyticLevelName(int level);  // "Level_" and the number
  static int GetCurrentLevelIndex();                   // "AH_GA_Level", 1 when absent
  static std::string GetCurrentLevelName();
  static void IncrementLevel();

  static void OnLevelStarted(int level);
  static void CompleteLevel(int level);
  static void FailLevel(int level);

  // The level records and the rate-us result go out through the game's own vocabulary (the
  // Pelmora front); these keep the latest records of the run for tools and tests.
  static void MetricsLevelStartEvent(const LevelStartRecord& record);
  static void MetricsLevelFinishEvent(const LevelFinishRecord& record);
  static void MetricsRateUsEvent(const std::string& show_reason, int rate_result);

  static const std::vector<LevelStartRecord>& StartRecords() { return _starts; }
  static const std::vector<LevelFinishRecord>& FinishRecords() { return _finishes; }
  static const std::vector<std::pair<std::string, int>>& RateUsRecords() { return _rates; }
  static void ResetClassState();
  ENGINE_CLASS_STATE(AnalyticsHelper, &AnalyticsHelper::ResetClassState, &AnalyticsHelper::ResetClassState);

 private:
  static inline std::vector<LevelStartRecord> _starts;
  static inline std::vector<LevelFinishRecord> _finishes;
  static inline std::vector<std::pair<std::string, int>> _rates;
};
