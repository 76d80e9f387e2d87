#include "game/monetization/AnalyticsHelper.h"

void AnalyticsHelper::MetricsLevelStartEvent(const LevelStartRecord& record) {
  _starts.push_back(record);
}

void AnalyticsHelper::MetricsLevelFinishEvent(const LevelFinishRecord& record) {
  _finishes.push_back(record);
}

void AnalyticsHelper::MetricsRateUsEvent(const std::string& show_reason, int rate_result) {
  _rates.emplace_back(show_reason, rate_result);
}

void AnalyticsHelper::ResetClassState() {
  _rates.clear();
  _starts.clear();
  _finishes.clear();
}
