/*
 * Exercises five small helpers: an object pool, easing curves, chained routines, timed removal and
 * text formatting. The pool and easing tests call plain functions and objects, while the routine
 * and removal tests build a TestWorld and move its clock by hand. Wait writes to a log owned by
 * the test, so the order of the log lines shows which links of a chain ran and when.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/testing/TestWorld.h"
#include "game/util/AutoDestroy.h"
#include "game/util/EasingsHelper.h"
#include "game/util/Pool.h"
#include "game/util/RoutineChainItem.h"
#include "game/util/TextFormat.h"

namespace {

TEST(PoolTest, ReusesTheLastStoredObjectAndSetsUpOnlyNewOnes) {
  int made = 0, setUp = 0, reset = 0;
  std::vector<std::unique_ptr<int>> owned;
  // The counters are captured by reference, so they show which callback ran: one for creation, one
  // on Store, one for new objects.
  Pool<int*> pool(
      4,
      [&] {
        owned.push_back(std::make_unique<int>(++made));
        return owned.back().get();
      },
      [&](int*) { ++reset; }, [&](int*) { ++setUp; });
  int* a = pool.Create();
  int* b = pool.Create();
  EXPECT_EQ(setUp, 2);
  pool.Store(a);
  pool.Store(b);
  pool.Store(b);  // twice: stored twice
  EXPECT_EQ(reset, 3);
  EXPECT_EQ(pool.GetSize(), 3);
  // The store holds a, b, b and gives back its newest entry first, hence b, b, a. Storing twice is
  // not filtered out, so two callers can hold the same object.
  EXPECT_EQ(pool.Create(), b);
  EXPECT_EQ(pool.Create(), b);
  EXPECT_EQ(pool.Create(), a);
  EXPECT_EQ(setUp, 2);  // reuse runs no callback
  EXPECT_EQ(made, 2);
  EXPECT_EQ(Pool<int*>().Create(), nullptr);  // no creation function: no object
}

// At 0.2 the bounce is still on its first arc, 7.5625 * x * x = 0.3025. The elastic curve ends at
// 1 + 2^-10 * 0.5 = 1.000488, so it does not land exactly on 1.
TEST(EasingsHelperTest, Curves) {
  struct Case {
    EaseType ease;
    float x, y;
  } cases[] = {
      {EaseType::easeNone, 0.3f, 0.3f},        {EaseType::easeNone, 1.7f, 1.7f},
      {static_cast<EaseType>(42), 0.6f, 0.6f}, {EaseType::easeInOutSine, 0.5f, 0.5f},
      {EaseType::easeInOutSine, 0.0f, 0.0f},   {EaseType::easeInOutSine, 2.0f, 0.0f},  // not clamped
      {EaseType::easeOutBounce, 1.0f, 1.0f},   {EaseType::easeOutBounce, 0.2f, 7.5625f * 0.04f},
      {EaseType::easeOutElastic, 0.0f, 0.0f},  {EaseType::easeOutElastic, 1.0f, 1.000488f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.ease)) + " at " + std::to_string(c.x));
    EXPECT_NEAR(EasingsHelper::EaseValue(c.x, c.ease), c.y, 1e-5f);
  }
}

class Runner : public engine::Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}
};

// The name is taken by value because the coroutine still needs it after the caller has returned.
// The log is a reference and must outlive the routine.
engine::Routine Wait(std::vector<std::string>& log, std::string name, float seconds) {
  log.push_back(name + " begins");
  co_await engine::WaitSeconds{seconds};
  log.push_back(name + " ends");
}

TEST(RoutineChainItemTest, LinksRunOneAfterAnother) {
  engine::TestWorld tw;
  auto* runner = tw->CreateObject("runner")->AddComponent<Runner>();
  std::vector<std::string> log;
  RoutineItem b(
      runner, [&] { return Wait(log, "b", 0.5f); }, false);
  RoutineItem c(
      runner, [&] { return Wait(log, "c", 0.5f); }, false);
  auto head = std::make_shared<RoutineChainItem>(
      runner, [&] { return Wait(log, "a", 0.5f); }, false);
  // Then returns the new link, so two steps back from the last one is the head.
  auto last = head->Then(b)->Then(c);
  EXPECT_EQ(last->ParrentRoutine()->ParrentRoutine(), head);
  head->Start();
  tw.Seconds(0.3f);
  EXPECT_EQ(log, (std::vector<std::string>{"a begins"}));
  // At 0.8 s "a" has ended (0.5 s) and "b" is halfway through its own wait.
  tw.Seconds(0.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"a begins", "a ends", "b begins"}));
  tw.Seconds(1.0f);
  EXPECT_EQ(log.back(), "c ends");
  EXPECT_EQ(log.size(), 6u);
}

TEST(RoutineChainItemTest, StoppingALinkEndsTheChain) {
  engine::TestWorld tw;
  auto* runner = tw->CreateObject("runner")->AddComponent<Runner>();
  std::vector<std::string> log;
  RoutineItem b(
      runner, [&] { return Wait(log, "b", 0.1f); }, false);
  auto head = std::make_shared<RoutineChainItem>(
      runner, [&] { return Wait(log, "a", 0.5f); }, true);
  head->Then(b);
  // The running link still finishes its wait, but "b" is not started after it.
  head->Stop();
  tw.Seconds(1.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"a begins", "a ends"}));
  RoutineItem never(
      runner, [&] { return Wait(log, "x", 0.1f); }, false);
  never.Stop();  // never started: nothing happens
  EXPECT_FALSE(never.Handle());
}

TEST(AutoDestroyTest, RemovalIsScheduledWhenEnabled) {
  engine::TestWorld tw;
  engine::GameObject* go = tw->CreateObject("fx");
  go->SetActive(false);
  go->AddComponent<AutoDestroy>()->sec = 0.5f;
  engine::Ref<engine::GameObject> ref = go;
  tw.Seconds(1.0f);
  EXPECT_TRUE(ref);  // never enabled yet
  go->SetActive(true);
  // The 0.5 s count from activation, not from creation: the object is there after 0.4 s and gone
  // after 0.6 s.
  tw.Seconds(0.4f);
  EXPECT_TRUE(ref);
  tw.Seconds(0.2f);
  EXPECT_FALSE(ref);
}

TEST(TextFormatTest, NumberedPlaces) {
  EXPECT_EQ(FormatText("Level {0}", {"8"}), "Level 8");
  EXPECT_EQ(FormatText("{0} / {1}", {"1", "3"}), "1 / 3");
  // A place without a matching argument, a non-numeric place and an unclosed brace are left as
  // they stand.
  EXPECT_EQ(FormatText("{1} {x} {", {"a"}), "{1} {x} {");
  EXPECT_EQ(FloatText(25.0f), "25");
  EXPECT_EQ(FloatText(12.5f), "12.5");
}

}  // namespace
