/*
 * Declares a purely static front, so callers need no instance, and its one piece of state is
 * shared by the whole program. Events can be sent at any time, while the level calls form a
 * sequence: StartLevel first, then either CompleteLevel or FailLevel.
 */
#pragma once

#include <string>
#include "engine/core/ClassState.h"

#include "engine/services/EventOutbox.h"

namespace Pelmora {

// The game's own event vocabulary: level start and finish records, rate-us, tutorial, technical,
// error, level-up and payment events. Every event is sent and flushed at once.
class AnalyticsHelper {
 public:
  // True from StartLevel until the first CompleteLevel or FailLevel; outcomes are dropped while it
  // is false.
  static inline bool LevelWasStarted = false;

  static void Init();
  static void SendMetricsEvent(const std::string& name, engine::EventParams parameters);

  // The last three arguments are all strings, so a swapped pair still compiles and lands under the
  // wrong keys.
  static void MetricsLevelStartEvent(int _level, const std::string& _level_name, int _level_count,
                                     int _level_loop, bool _level_random, const std::string& _level_type,
                                     const std::string& _game_mode, const std::string& _level_diff);
  // The order differs from the start event: _level_diff is fourth here but last there.
  static void MetricsLevelFinishEvent(int _level, const std::string& _level_name, int _level_count,
                                      const std::string& _level_diff, int _level_loop,
                                      const std::string& _result, int _progress, bool _level_random,
                                      const std::string& _level_type, const std::string& _game_mode,
                                      int _continue, int _time, int progress);
  static void MetricsRateUsEvent(const std::string& show_reason, int rate_result);
  static void PaySucceed(const std::string& inapp_id, const std::string& currency, float price,
                         const std::string& inapp_type);
  static void MetricsLevelUpEvent(int _level);
  static void MetricsTutorialEvent(const std::string& _step_name);
  static void MetricsTechnicalCohortEvent(const std::string& _step_name, bool _first_step);
  static void MetricsErrorEvent(const std::string& _type, const std::string& _place,
                                const std::string& _error_name);

  static void StartLevel();
  static void CompleteLevel();
  static void FailLevel();

  static int GetCurrentLevelIndex();
  static std::string GetCurrentLevelName();
  static void IncrementLevel();

  // After a reset an outcome is ignored until StartLevel runs again.
  static void ResetClassState() { LevelWasStarted = false; }
  ENGINE_CLASS_STATE(AnalyticsHelper, &AnalyticsHelper::ResetClassState, nullptr);

 private:
  static void SendAndFlush(const std::string& name, engine::EventParams parameters);
};

}  // namespace Pelmora
