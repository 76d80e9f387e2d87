/*
 * Checks what the analytics helpers and the attribution component hand to the services' outbox. A
 * test builds its own FrontsWorld, calls the code under test, steps frames so that the events are
 * committed, and compares names, keys, types and order. The calls to AnalyticsHelper are static,
 * so tests that depend on its counter or its records call ResetClassState around them. Some calls
 * go to the global AnalyticsHelper and others to the one in Pelmora; keep the qualifier when you
 * copy a call.
 */
#include "game/monetization/AnalyticsHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrontsWorld.h"
#include "engine/platform/StoredSettings.h"
#include "game/monetization/AttributionControll.h"

using fronts_test::FrontsWorld;
using fronts_test::Params;
using Strings = std::vector<std::string>;

namespace {

// Joins service and name so that one comparison covers both the routing and the order: level_start
// from the metrics service becomes "metrics:level_start".
Strings Names(const std::vector<engine::OutboxEvent>& events) {
  Strings out;
  for (const auto& e : events) out.push_back(e.service + ":" + e.name);
  return out;
}

// Seven calls give five events, because the second fail and the second completion have no open
// start and are dropped. The retry after the failure is still Level_1; the one completion raises
// the stored number to 2, which the last start reports as Level_2.
TEST(AnalyticsHelperTest, TheLevelCounterStartsAtOneAndOnlyACompletionAdvancesIt) {
  FrontsWorld f;
  Pelmora::AnalyticsHelper::ResetClassState();
  EXPECT_EQ(AnalyticsHelper::GetCurrentLevelName(), "Level_1");
  Pelmora::AnalyticsHelper::StartLevel();
  Pelmora::AnalyticsHelper::FailLevel();
  Pelmora::AnalyticsHelper::FailLevel();  // no start before it: nothing
  Pelmora::AnalyticsHelper::StartLevel();
  Pelmora::AnalyticsHelper::CompleteLevel();
  Pelmora::AnalyticsHelper::CompleteLevel();  // once per start
  Pelmora::AnalyticsHelper::StartLevel();
  f.tw.Frames(1);
  Strings got;
  // Index 0 is the status and index 2 the level name. The indexing is unchecked, so an event must
  // carry at least three parameters here.
  for (const auto& e : f.Events()) got.push_back(Params(e)[0] + " " + Params(e)[2]);
  EXPECT_EQ(got,
            (Strings{"status=start part2=Level_1", "status=fail part2=Level_1", "status=start part2=Level_1",
                     "status=complete part2=Level_1", "status=start part2=Level_2"}));
  // The fallback 0 differs from the expected 2, so a key that was not written fails too.
  EXPECT_EQ(f.tw->Settings().GetInt("AH_GA_Level", 0), 2);
}

TEST(AnalyticsHelperTest, TheLevelCounterStopsAtTheIntRange) {
  FrontsWorld f;
  Pelmora::AnalyticsHelper::ResetClassState();
  // The largest 32-bit int: one more would overflow, so the completion below has to leave the
  // stored number as it is. It is set after the reset and before the start, so the whole level
  // runs at the limit.
  f.tw->Settings().SetInt("AH_GA_Level", 2147483647);
  Pelmora::AnalyticsHelper::StartLevel();
  Pelmora::AnalyticsHelper::CompleteLevel();
  EXPECT_EQ(f.tw->Settings().GetInt("AH_GA_Level", 0), 2147483647);
}

TEST(AnalyticsHelperTest, LevelRecordsGoOutWithTheirKeysInOrderAndAreFlushed) {
  FrontsWorld f;
  LevelFinishRecord r;
  r.level_number = 10;
  r.level_name = "level_10";
  r.level_count = 3;
  r.level_diff = "normal";
  r.level_loop = 1;
  r.result = "lose";
  r.progress = 42;
  r.level_type = "boss";
  r.game_mode = "default";
  r.time = 17;
  // The event has its own key order: time comes before progress although the record was filled the
  // other way round. Fields not set above go out with their defaults, seen below as
  // level_random=false and continue=0.
  AnalyticsHelper::MetricsLevelFinishEvent(r);
  f.tw.Frames(1);
  EXPECT_EQ(f.S().Outbox().FlushRequests(), 1);
  ASSERT_EQ(f.Events().size(), 1u);
  EXPECT_EQ(f.Events()[0].name, "level_finish");
  EXPECT_EQ(Params(f.Events()[0]),
            (Strings{"level_number=10", "level_name=level_10", "level_count=3", "level_diff=normal",
                     "level_loop=1", "result=lose", "time=17", "progress=42", "level_random=false",
                     "level_type=boss", "continue=0", "game_mode=default"}));
  ASSERT_EQ(AnalyticsHelper::FinishRecords().size(), 1u);
  // The record just counted sits in state reached through a static call, so the test resets the
  // class before it ends.
  AnalyticsHelper::ResetClassState();
}

TEST(AnalyticsHelperTest, EveryEventOfTheGamesVocabularyIsFlushedButAPlainEventIsNot) {
  FrontsWorld f;
  AnalyticsHelper::SendMetricsEvent("custom", {{"a", 1}});
  EXPECT_EQ(f.S().Outbox().FlushRequests(), 0);
  Pelmora::AnalyticsHelper::MetricsRateUsEvent("new_version", 5);
  Pelmora::AnalyticsHelper::MetricsLevelUpEvent(4);
  Pelmora::AnalyticsHelper::MetricsTutorialEvent("merge");
  Pelmora::AnalyticsHelper::MetricsTechnicalCohortEvent("boot", true);
  Pelmora::AnalyticsHelper::MetricsErrorEvent("io", "save", "disk full");
  Pelmora::AnalyticsHelper::PaySucceed("gems", "EUR", 1.5f, "consumable");
  // One request per helper call: the six calls give 6, and the custom event before them adds none.
  EXPECT_EQ(f.S().Outbox().FlushRequests(), 6);
  f.tw.Frames(1);
  Strings got;
  for (const auto& e : f.Events()) {
    std::string line = e.name;
    // Compares keys and value types but not values. A price sent as a string, or first_start sent
    // as an int, would fail here even if it printed the same.
    for (const auto& p : e.params) line += " " + p.key + ":" + engine::EventValueType(p.value);
    got.push_back(line);
  }
  EXPECT_EQ(got, (Strings{"custom a:int", "rate_us show_reason:string rate_result:int", "level_up level:int",
                          "tutorial step_name:string", "technical step_name:string first_start:bool",
                          "errors type:string place:string error_name:string",
                          "payment_succeed inapp_id:string currency:string price:float inapp_type:string"}));
}

// Three calls give five events: Init yields the app activation, while the start and the failure
// are each reported twice, first to metrics and then to progression. The level number passed in is
// used directly, so 3 becomes Level_3.
TEST(AnalyticsHelperTest, TheGlobalFrontStartsTheServicesAndReportsPlainLevelProgress) {
  FrontsWorld f;
  AnalyticsHelper::Init();
  f.tw.Frames(2);
  AnalyticsHelper::OnLevelStarted(3);
  AnalyticsHelper::FailLevel(3);
  f.tw.Frames(1);
  EXPECT_TRUE(f.S().Progression().Started());
  // Events() builds a new vector on each call; one copy keeps the indexes below on the same
  // snapshot.
  const auto events = f.Events();
  EXPECT_EQ(Names(events), (Strings{"social:app_activation", "metrics:level_start", "progression:progression",
                                    "metrics:level_finish", "progression:progression"}));
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(Params(events[1]), Strings{"level=Level_3"});
  const Strings finish = Params(events[3]);
  // Guards the indexes below. The third parameter is counted but its value is not compared.
  ASSERT_EQ(finish.size(), 4u);
  EXPECT_EQ(finish[0], "level=Level_3");
  EXPECT_EQ(finish[1], "result=false");
  EXPECT_EQ(finish[3], "progress=0");
  Strings lines;
  for (const auto& l : f.S().Log().Lines()) lines.push_back(l.Text());
  EXPECT_EQ(lines, (Strings{"[Analytics] Init", "[Analytics] StartLevel: Level_3",
                            "[Analytics] FailLevel: Level_3"}));
}

TEST(AttributionControllTest, ReportsCarryTheirFixedKeys) {
  FrontsWorld f;
  Pelmora::AttributionControll::ResetClassState();
  f.tw.LoadSceneJson(
      engine::Json::parse(R"({"objects": [{"name": "A", "components": [{"type": "AttributionControll"}]},
      {"name": "B", "components": [{"type": "AttributionControll"}]}]})"));
  auto* first = f.tw->Find("A")->GetComponent<Pelmora::AttributionControll>();
  auto* second = f.tw->Find("B")->GetComponent<Pelmora::AttributionControll>();
  EXPECT_EQ(Pelmora::AttributionControll::Instance.Get(), first) << "a later one does not replace it";
  EXPECT_EQ(second->sessionDict.size(), 1u) << "but sets up its own dictionaries";
  first->SendPurchEvent({"EUR", 4.99});
  first->SendSesions();
  first->SendAttributionID();
  f.tw.Frames(1);
  const auto events = f.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].name, "af_purchase");
  // The space after Revenue is part of the key, and the comparison is exact.
  EXPECT_EQ(Params(events[0]), (Strings{"Currency=EUR", "Revenue =4.99"}));
  EXPECT_EQ(events[1].name, "af_app_opened");
  EXPECT_EQ(Params(events[1]), Strings{"Session=1"});
  EXPECT_EQ(events[2].name, "af_app_id");
  EXPECT_EQ(Params(events[2]), Strings{"Attribution ID=" + f.S().GetAttribution().AttributionId()});
  // The comparison above would also hold if both sides were empty, so the ID is checked on its
  // own.
  EXPECT_FALSE(f.S().GetAttribution().AttributionId().empty());
}

}  // namespace
