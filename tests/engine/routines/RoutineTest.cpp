/*
 * Checks coroutine routines started by a behaviour, and the delayed calls made with Invoke: when
 * they run, what they can wait for and what ends them. Runner's coroutines append lines to its log
 * as they progress. The tests start them, advance the world by frames or seconds, then compare the
 * log, the handles or the world's routine count. The fixture creates its Runner on first use in a
 * fresh world, so the frame numbers in the log count from 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/routines/Scheduler.h"
#include "engine/testing/TestWorld.h"

using namespace engine;

namespace {

class Runner : public Behaviour {
 public:
  std::vector<std::string> log;

  Routine Ticker(int n) {
    for (int i = 0; i < n; ++i) {
      log.push_back("tick" + std::to_string(i) + "@" + std::to_string(GetWorld().GetTime().frameCount));
      co_await NextFrame{};
    }
    log.push_back("ticker done");
  }
  Routine Sleeper(float seconds) {
    log.push_back("sleep");
    co_await WaitSeconds{seconds};
    log.push_back("woke@" + std::to_string(GetWorld().GetTime().frameCount));
  }
  Routine Parent() {
    log.push_back("parent");
    // StartRoutine runs Sleeper as a routine of its own up to its wait, so "sleep" is logged
    // before Parent suspends; Parent goes on once Sleeper has ended.
    co_await StartRoutine(Sleeper(0.1f));
    log.push_back("parent done");
  }
  bool flag = false;
  Routine Waiter() {
    co_await WaitUntil{[this] { return flag; }};
    log.push_back("flag seen");
  }
  // op is taken by value, so the coroutine's frame holds its own share of the operation while it
  // is suspended.
  Routine AwaitOp(std::shared_ptr<AsyncOperation> op) {
    co_await op;
    log.push_back("op done");
  }
};

class RoutineTest : public testing::Test {
 protected:
  Runner* runner() {
    if (!r_) r_ = tw->CreateObject("runner")->AddComponent<Runner>();
    return r_;
  }
  TestWorld tw;
  Runner* r_ = nullptr;
};

TEST_F(RoutineTest, RunsAtOnceUntilFirstWaitThenOncePerFrame) {
  Runner* r = runner();
  RoutineHandle h = r->StartRoutine(r->Ticker(2));
  EXPECT_EQ(r->log, (std::vector<std::string>{"tick0@0"}));
  EXPECT_TRUE(h.IsRunning());
  tw.Frames(1);
  tw.Frames(1);
  EXPECT_EQ(r->log, (std::vector<std::string>{"tick0@0", "tick1@1", "ticker done"}));
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, WaitSecondsUsesScaledTime) {
  Runner* r = runner();
  tw->GetTime().timeScale = 0.5f;
  r->StartRoutine(r->Sleeper(0.5f));
  tw.Frames(59);  // 59 frames of 1/60 s real time = 0.49 s game time
  EXPECT_EQ(r->log.size(), 1u);
  // Frame 60 brings game time to 60 / 60 * 0.5 = 0.5 s, the requested wait.
  tw.Frames(1);
  ASSERT_EQ(r->log.size(), 2u);
  EXPECT_EQ(r->log[1], "woke@60");
}

TEST_F(RoutineTest, AwaitsAnotherRoutineAConditionAndAnOperation) {
  Runner* r = runner();
  r->StartRoutine(r->Parent());
  r->StartRoutine(r->Waiter());
  auto op = std::make_shared<AsyncOperation>();
  r->StartRoutine(r->AwaitOp(op));
  tw.Seconds(0.2f);
  EXPECT_EQ(r->log, (std::vector<std::string>{"parent", "sleep", "woke@6", "parent done"}));
  r->flag = true;
  op->Finish();
  tw.Frames(1);
  // Both waits end in the same frame and resume in the order they were started, Waiter before
  // AwaitOp.
  EXPECT_EQ(r->log.back(), "op done");
  EXPECT_EQ(r->log[r->log.size() - 2], "flag seen");
}

TEST_F(RoutineTest, StopOneAndStopAll) {
  Runner* r = runner();
  RoutineHandle a = r->StartRoutine(r->Ticker(100));
  r->StartRoutine(r->Ticker(100));
  r->StopRoutine(a);
  EXPECT_FALSE(a.IsRunning());
  tw.Frames(1);
  EXPECT_EQ(tw->Routines().Count(), 1u);
  r->StopAllRoutines();
  EXPECT_EQ(tw->Routines().Count(), 0u);
}

TEST_F(RoutineTest, DeactivationStopsRoutinesButDisablingTheComponentDoesNot) {
  Runner* r = runner();
  RoutineHandle h = r->StartRoutine(r->Ticker(100));
  r->SetEnabled(false);
  tw.Frames(2);
  EXPECT_TRUE(h.IsRunning());
  // tick0 at the start plus one tick for each of the two frames.
  EXPECT_EQ(r->log.size(), 3u);
  r->GetGameObject().SetActive(false);
  EXPECT_FALSE(h.IsRunning());
  r->GetGameObject().SetActive(true);
  tw.Frames(2);
  EXPECT_EQ(r->log.size(), 3u) << "a stopped routine does not come back";
}

TEST_F(RoutineTest, InactiveObjectCannotStartRoutines) {
  Runner* r = runner();
  r->GetGameObject().SetActive(false);
  // Calling Ticker only creates the coroutine; its body waits for StartRoutine, so a refused start
  // logs nothing.
  EXPECT_FALSE(r->StartRoutine(r->Ticker(3)));
  EXPECT_TRUE(r->log.empty());
}

TEST_F(RoutineTest, DestructionStopsRoutinesAndDelayedCalls) {
  Runner* r = runner();
  int calls = 0;
  r->StartRoutine(r->Ticker(100));
  r->Invoke([&] { ++calls; }, 0.1f);
  tw->Destroy(&r->GetGameObject());
  tw.Seconds(0.5f);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(tw->Routines().Count(), 0u);
}

TEST_F(RoutineTest, DelayedCallSurvivesDeactivationAndCanBeCancelled) {
  Runner* r = runner();
  int calls = 0;
  r->Invoke([&] { ++calls; }, 0.1f);
  // Adds 10 so that the total tells the calls apart: 1 means only the first ran, 11 would mean
  // both did.
  RoutineHandle cancelled = r->Invoke([&] { calls += 10; }, 0.1f);
  r->CancelInvoke(cancelled);
  r->GetGameObject().SetActive(false);
  tw.Seconds(0.2f);
  EXPECT_EQ(calls, 1);
}

}  // namespace
