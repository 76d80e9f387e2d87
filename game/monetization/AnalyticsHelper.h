#pragma once

#include <string>
#include <utility>
#include <vector>
#include "engine/core/ClassState.h"

#include "game/levels/LevelRecords.h"

// Front of the measurement services for the level records. For now it keeps what it was handed, so
// that tests and tools can read the records.
class AnalyticsHelper {
 public:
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
