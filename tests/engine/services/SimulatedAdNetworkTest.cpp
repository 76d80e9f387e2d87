/*
 * Drives a simulated ad network through start-up, loading, showing and closing on a clock that the
 * tests move by hand. Each test builds a network from the same short latencies and pumps it past
 * the start latency before asking for ads. Recorded callbacks are then compared with an exact
 * expected order, or counted when the subject is the share of loads that succeed. Since callbacks
 * arrive while the network is pumped, a test has to pump after an action before it checks the
 * outcome.
 */
#include "engine/services/SimulatedAdNetwork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::AdKind;
using engine::AdNetworkConfig;
using engine::AdViewer;
using engine::SimulatedAdNetwork;

namespace {

const std::string kUnit = "0123456789abcdef";

// Records every callback of both kinds as "kind:what".
struct Recorder {
  std::vector<std::string> log;
  std::vector<engine::Subscription> subs;
  // The lambdas capture this, so a Recorder has to stay where it was built: a copy or move would
  // leave them writing to the old log. What happened before construction is not in the log, and
  // some tests use that to leave out the load.
  explicit Recorder(SimulatedAdNetwork& ads) {
    for (AdKind k : {AdKind::Interstitial, AdKind::Rewarded}) {
      const std::string p = k == AdKind::Interstitial ? "i:" : "r:";
      auto& c = ads.Callbacks(k);
      subs.push_back(c.loaded.Subscribe([this, p](const std::string&) { log.push_back(p + "loaded"); }));
      subs.push_back(c.loadFailed.Subscribe([this, p](const std::string&, int code) {
        log.push_back(p + "loadFailed " + std::to_string(code));
      }));
      subs.push_back(c.displayFailed.Subscribe(
          [this, p](const std::string&, int) { log.push_back(p + "displayFailed"); }));
      subs.push_back(
          c.displayed.Subscribe([this, p](const std::string&) { log.push_back(p + "displayed"); }));
      subs.push_back(c.hidden.Subscribe([this, p](const std::string&) { log.push_back(p + "hidden"); }));
      subs.push_back(c.clicked.Subscribe([this, p](const std::string&) { log.push_back(p + "clicked"); }));
      subs.push_back(
          c.rewardReceived.Subscribe([this, p](const std::string&, const std::string&, int amount) {
            log.push_back(p + "reward " + std::to_string(amount));
          }));
    }
  }
};

// The times are far enough apart for a test to stop between two events, for example after the 1 s
// close delay but before the 3 s rewarded ad ends.
AdNetworkConfig Config(double fill) {
  AdNetworkConfig c;
  c.initLatency = 0.5;
  c.fillRate = fill;
  c.loadLatency = 1.0;
  c.loadFailureCode = 204;
  c.rewardedSeconds = 3.0;
  c.interstitialSeconds = 2.0;
  c.closeDelay = 1.0;
  return c;
}

void Advance(SimulatedAdNetwork& ads, double seconds) {
  // The small slack absorbs rounding in the summed t. Ten additions of 0.1 give
  // 0.9999999999999999, so without it Advance(1.0) would pump an eleventh time.
  for (double t = 0; t < seconds - 1e-9; t += 0.1) ads.Pump(0.1);
}

TEST(SimulatedAdNetwork, StartsAfterItsLatencyWithTheConsentStateAndLoadsAfterTheLoadLatency) {
  SimulatedAdNetwork ads(Config(1.0), 7);
  Recorder rec(ads);
  engine::ConsentDialogState state = engine::ConsentDialogState::Unknown;
  bool started = false;
  ads.Initialize(std::string(86, 'k'), [&](engine::ConsentDialogState s) {
    started = true;
    state = s;
  });
  EXPECT_FALSE(started);  // never inside the call
  // 0.4 s is short of the 0.5 s start latency, and the next 0.2 s crosses it.
  Advance(ads, 0.4);
  EXPECT_FALSE(started);
  Advance(ads, 0.2);
  ASSERT_TRUE(started);
  EXPECT_EQ(state, engine::ConsentDialogState::Applies);

  ads.Load(AdKind::Rewarded, kUnit);
  Advance(ads, 0.9);
  EXPECT_FALSE(ads.IsReady(AdKind::Rewarded, kUnit));
  EXPECT_TRUE(rec.log.empty());
  Advance(ads, 0.2);
  EXPECT_TRUE(ads.IsReady(AdKind::Rewarded, kUnit));
  // Readiness is kept per kind, so loading the rewarded ad leaves the same unit unready as an
  // interstitial.
  EXPECT_FALSE(ads.IsReady(AdKind::Interstitial, kUnit));
  EXPECT_EQ(rec.log, (std::vector<std::string>{"r:loaded"}));
}

struct ViewerCase {
  AdViewer viewer;
  AdKind kind;
  std::vector<std::string> expected;
};

class AdViewers : public ::testing::TestWithParam<ViewerCase> {};

TEST_P(AdViewers, ARewardComesOnlyWhenTheAdRanToItsEnd) {
  const ViewerCase c = GetParam();
  SimulatedAdNetwork ads(Config(1.0), 3, c.viewer);
  // A null start callback is accepted; the test relies on the 0.6 s that follow to get past the
  // 0.5 s latency.
  ads.Initialize("key", nullptr);
  Advance(ads, 0.6);
  ads.Load(c.kind, kUnit);
  Advance(ads, 1.1);
  // Created after the load has finished, so "loaded" does not appear in the expected lists.
  Recorder rec(ads);
  ads.Show(c.kind, kUnit);
  EXPECT_TRUE(rec.log.empty());  // callbacks wait for the pump
  // Five seconds outlast both the 3 s rewarded ad and the 2 s interstitial, so the ad is closed by
  // then whichever row runs.
  Advance(ads, 5.0);
  EXPECT_EQ(rec.log, c.expected);
  EXPECT_EQ(ads.Current(), nullptr);
  EXPECT_FALSE(ads.IsReady(c.kind, kUnit));  // a shown ad is used up
}

INSTANTIATE_TEST_SUITE_P(
    Viewers, AdViewers,
    ::testing::Values(
        ViewerCase{AdViewer::Watch, AdKind::Rewarded, {"r:displayed", "r:reward 1", "r:hidden"}},
        ViewerCase{AdViewer::Skip, AdKind::Rewarded, {"r:displayed", "r:hidden"}},
        ViewerCase{AdViewer::Watch, AdKind::Interstitial, {"i:displayed", "i:hidden"}}));

TEST(SimulatedAdNetwork, APersonClosesOnlyOnceTheCloseControlShowsAndEarlyClosingGivesNoReward) {
  SimulatedAdNetwork ads(Config(1.0), 3, AdViewer::Person);
  ads.Initialize("key", nullptr);
  Advance(ads, 0.6);
  ads.Load(AdKind::Rewarded, kUnit);
  Advance(ads, 1.1);
  Recorder rec(ads);
  ads.Show(AdKind::Rewarded, kUnit);
  Advance(ads, 0.5);
  // Stops the test here if no ad is showing, because Current() is dereferenced below.
  ASSERT_NE(ads.Current(), nullptr);
  EXPECT_FALSE(ads.Close());  // no close control yet
  ads.Click();
  // 1.5 s have now passed since Show: beyond the 1 s close delay, with about half of the 3 s ad
  // left. Closing is therefore allowed but earns no reward.
  Advance(ads, 1.0);
  EXPECT_GT(ads.Current()->Remaining(), 0);
  EXPECT_TRUE(ads.Close());
  Advance(ads, 0.1);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"r:displayed", "r:clicked", "r:hidden"}));
}

TEST(SimulatedAdNetwork, FillRateDecidesTheShareOfLoadsAndNoneFailsEveryLoad) {
  struct Case {
    double fill;
    AdViewer viewer;
    int minLoaded, maxLoaded;
  };
  // With a fill rate of 0.3, about 300 of 1000 loads should succeed. The standard deviation is
  // about 14.5, so the band from 240 to 360 leaves roughly four deviations on either side. The
  // third row shows that AdViewer::None fails the loads even at a fill rate of 1.
  for (const Case c : {Case{0.3, AdViewer::Watch, 240, 360}, Case{1.0, AdViewer::Watch, 1000, 1000},
                       Case{1.0, AdViewer::None, 0, 0}, Case{0.0, AdViewer::Watch, 0, 0}}) {
    SimulatedAdNetwork ads(Config(c.fill), 11, c.viewer);
    int loaded = 0, failed = 0;
    auto onLoaded =
        ads.Callbacks(AdKind::Interstitial).loaded.Subscribe([&](const std::string&) { ++loaded; });
    auto onFailed =
        ads.Callbacks(AdKind::Interstitial).loadFailed.Subscribe([&](const std::string&, int code) {
          EXPECT_EQ(code, 204);
          ++failed;
        });
    ads.Initialize("key", nullptr);
    ads.Pump(1.0);
    for (int i = 0; i < 1000; ++i) {
      ads.Load(AdKind::Interstitial, kUnit);
      // One pump equals the load latency, so a load has run its time before the next one is
      // requested.
      ads.Pump(1.0);
    }
    // A pump of zero length gives a result still waiting from the last load the chance to arrive
    // before the totals are compared.
    ads.Pump(0);
    EXPECT_EQ(loaded + failed, 1000);
    EXPECT_GE(loaded, c.minLoaded) << c.fill;
    EXPECT_LE(loaded, c.maxLoaded) << c.fill;
  }
}

TEST(SimulatedAdNetwork, ShowingWithoutALoadedAdFailsToDisplay) {
  SimulatedAdNetwork ads(Config(1.0), 3);
  Recorder rec(ads);
  ads.Initialize("key", nullptr);
  Advance(ads, 0.6);
  // Nothing was loaded for this unit, so the failure comes through displayFailed on the next pump,
  // with no displayed or hidden event around it.
  ads.Show(AdKind::Interstitial, kUnit);
  ads.Pump(0.1);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"i:displayFailed"}));
}

}  // namespace
