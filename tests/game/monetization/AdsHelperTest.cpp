/*
 * Runs the ad front against simulated ads, a held-back HTTP client and a clock the tests can move.
 * Asking for an ad, showing it and finishing it each start a connection probe, and the matching
 * report goes out once that probe is answered. This is why tests call AnswerProbes before they
 * read the events. Ad playback and load retries advance with world time, while the interstitial
 * interval is moved on through the clock. The front's class state outlives a single world, so it
 * is reset before a scene is loaded.
 */
#include "game/monetization/AdsHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "FrontsWorld.h"
#include "engine/core/Log.h"
#include "engine/platform/StoredSettings.h"
#include "game/core/TempSaveLoad.h"
#include "game/ui/TermsPopUp.h"

using engine::AdKind;
using engine::AdViewer;
using fronts_test::FrontsWorld;
using fronts_test::Params;
using Strings = std::vector<std::string>;

namespace {

// The smallest scene of the ad front: the progress store and AdsHelper, started and with both ads
// loaded.
AdsHelper* Open(FrontsWorld& f, int levelsWon = 6) {
  // Must come before the load, as the front created by the scene would otherwise meet the state
  // left by an earlier test.
  AdsHelper::ResetClassState();
  // The default of 6 is just above the 5 wins an interstitial requires, so tests are not held back
  // by that rule unless they ask for it.
  f.tw->Settings().SetInt("LastComplitedLevel", levelsWon);
  f.tw.LoadSceneJson(engine::Json::parse(R"({"objects": [{"name": "Ads", "components": [
      {"type": "TempSaveLoad"}, {"type": "AdsHelper"}]}]})"));
  // Leaves room for the service to start at 0.1 s and for a load of 0.1 s.
  f.tw.Seconds(0.5f);
  return AdsHelper::Instance();
}

TEST(AdsHelperTest, AWatchedRewardedAdRewardsOnceAndReportsEachStepWithItsKeysInOrder) {
  FrontsWorld f;
  AdsHelper* ads = Open(f);
  ASSERT_NE(ads, nullptr);
  EXPECT_TRUE(ads->Inited);
  EXPECT_EQ(ads->InitState, engine::ConsentDialogState::Applies);
  // This call also sets the placement that the following show and watch reports carry.
  ASSERT_TRUE(AdsHelper::IsRewardedReady("Get_Gold"));
  Strings got;
  AdsHelper::ShowRewarded([&](bool earned) { got.push_back(earned ? "true" : "false"); });
  EXPECT_TRUE(ads->RewardedIsActive);
  // Two probes are waiting here, one for the availability question and one for the start. The
  // watch probe begins only when the ad ends, so it needs the second call below.
  f.AnswerProbes(200);
  f.tw.Seconds(3.5f);  // to the end of the ad: reward, then hidden
  EXPECT_EQ(got, Strings{"true"});
  EXPECT_FALSE(ads->RewardedIsActive);
  EXPECT_EQ(ads->rewardedStatus, "watched") << "until the watch report has gone";
  f.AnswerProbes(200);
  // Falling back to this value means that an ad which ends without a reward is reported as
  // canceled.
  EXPECT_EQ(ads->rewardedStatus, "canceled");

  const auto events = f.Events();
  Strings names;
  for (const auto& e : events) names.push_back(e.name);
  EXPECT_EQ(names, (Strings{"video_ads_available", "video_ads_started", "video_ads_watch"}));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(Params(events[0]),
            (Strings{"ad_type=rewarded", "placement=Get_Gold", "result=success", "connection=1"}));
  EXPECT_EQ(Params(events[1]),
            (Strings{"ad_type=rewarded", "placement=Get_Gold", "result=start", "connection=1"}));
  EXPECT_EQ(Params(events[2]),
            (Strings{"ad_type=rewarded", "placement=Get_Gold", "result=watched", "connection=1"}));
  EXPECT_EQ(f.http->timeouts, (std::vector<int>{5, 5, 5}));
  EXPECT_EQ(f.S().Outbox().FlushRequests(), 0) << "ad reports are handed over without a flush";
  EXPECT_TRUE(f.S().SimulatedAds().IsReady(AdKind::Rewarded, ads->rewardedAdUnitId)) << "loaded again";
}

// An early close does not call back with false; it does not call back at all. Callers therefore
// cannot rely on the callback to learn that the ad is over.
TEST(AdsHelperTest, ARewardedAdClosedEarlyGivesNothingAndReportsCanceled) {
  FrontsWorld f(AdViewer::Skip);
  AdsHelper* ads = Open(f);
  ASSERT_TRUE(AdsHelper::IsRewardedReady("GetWeapon"));
  int calls = 0;
  AdsHelper::ShowRewarded([&](bool) { ++calls; });
  f.tw.Seconds(3.5f);
  f.AnswerProbes(200);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(ads->RewardedIsActive) << "the callback stays held until the next show";
  ASSERT_EQ(f.Events("video_ads_watch").size(), 1u);
  EXPECT_EQ(Params(f.Events("video_ads_watch")[0])[2], "result=canceled");
}

// Only the question is reported. The show call finds no ad and returns without a report of its
// own, so a single event is left.
TEST(AdsHelperTest, WithoutARewardedAdTheOfferSaysNotAvailableAndShowingDoesNothing) {
  FrontsWorld f(AdViewer::None);
  Open(f);
  EXPECT_FALSE(AdsHelper::IsRewardedReady("getsimple_character"));
  int calls = 0;
  AdsHelper::ShowRewarded([&](bool) { ++calls; });
  f.AnswerProbes(200);
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(f.Events().size(), 1u);
  EXPECT_EQ(Params(f.Events()[0]), (Strings{"ad_type=rewarded", "placement=getsimple_character",
                                            "result=not_available", "connection=1"}));
}

// The callback is checked before anything else happens, so a null one leaves no ad on screen and
// starts no probe.
TEST(AdsHelperTest, ANullCallbackIsAnErrorWithoutShowOrReport) {
  FrontsWorld f;
  Open(f);
  engine::LogCapture log;
  AdsHelper::ShowRewarded(nullptr);
  EXPECT_TRUE(log.Contains("AdsHelper.ShowRewarded, callback == null"));
  EXPECT_EQ(f.S().SimulatedAds().Current(), nullptr);
  EXPECT_TRUE(f.http->held.empty()) << "no probe, so no report";
}

// The placement is shared by all reports and read when the probe is answered, not when it starts.
// Both questions are asked before the answer, so both reports name the second placement.
TEST(AdsHelperTest, ReportsReadThePlacementWhenTheirProbeHasFinished) {
  FrontsWorld f;
  Open(f);
  AdsHelper::IsRewardedReady("getx3_coins");
  AdsHelper::IsRewardedReady("GetImproveCharacter");
  f.AnswerProbes(200);
  const auto events = f.Events("video_ads_available");
  ASSERT_EQ(events.size(), 2u);
  for (const auto& e : events) EXPECT_EQ(Params(e)[1], "placement=GetImproveCharacter");
}

// Only the exact status 200 counts: 204 is a success in HTTP and still gives 0. The answer changes
// just this one value and never holds the report back.
TEST(AdsHelperTest, TheProbeSaysConnectionOneOnlyForAnAnswer200) {
  struct Case {
    long status;
    int connection;
  };
  for (const Case& c : {Case{200, 1}, Case{204, 0}, Case{404, 0}, Case{500, 0}, Case{0, 0}}) {
    FrontsWorld f;
    Open(f);
    AdsHelper::IsRewardedReady("Test_Ad");
    f.AnswerProbes(c.status);
    ASSERT_EQ(f.Events().size(), 1u) << c.status << ": the report is sent in any case";
    EXPECT_EQ(Params(f.Events()[0])[3], "connection=" + std::to_string(c.connection)) << c.status;
  }
}

// Nothing is held by the HTTP client in this case, so the report appears within a frame and
// AnswerProbes is not called.
TEST(AdsHelperTest, WithoutAProbeAddressReportsGoAtOnceWithConnectionZero) {
  FrontsWorld f;
  Open(f);
  // the probe address comes from the settings; here it is cleared after start
  const_cast<engine::ServiceSettings&>(f.S().Settings()).probe_url.clear();
  AdsHelper::IsRewardedReady("Test_Ad");
  f.tw.Frames(1);
  ASSERT_EQ(f.Events().size(), 1u);
  EXPECT_EQ(Params(f.Events()[0])[3], "connection=0");
}

// The interval counts from every attempt that passed it and from every reward; only players who won
// more than 5 levels see interstitials.
TEST(AdsHelperTest, InterstitialIntervalAndLevelRule) {
  FrontsWorld f;
  AdsHelper* ads = Open(f, 5);
  // The kind is compared as well because a rewarded ad can be the current one, and there is no
  // current ad when nothing is on screen.
  auto shown = [&] {
    const auto* s = f.S().SimulatedAds().Current();
    return s && s->kind == AdKind::Interstitial;
  };
  // This attempt passes the interval and restarts it, although the level rule then stops the ad.
  // The next attempt is refused for that reason, even with 6 levels won.
  AdsHelper::ShowInterstitial();
  EXPECT_FALSE(shown()) << "5 levels won are not enough";
  EXPECT_TRUE(f.http->held.empty()) << "and nothing is reported";
  f.clock->Advance(std::chrono::seconds(10));
  TempSaveLoad::SetLastComplitedLevel(6);
  AdsHelper::ShowInterstitial();
  EXPECT_FALSE(shown()) << "the attempt 10 s ago started an interval";
  // 31 s have now passed since the first attempt. The refused attempt at 10 s did not pass the
  // interval, so it did not restart it.
  f.clock->Advance(std::chrono::seconds(21));
  AdsHelper::ShowInterstitial();
  EXPECT_TRUE(shown());
  f.AnswerProbes(200);  // available, started
  f.tw.Seconds(3.5f);   // to its end: hidden
  EXPECT_TRUE(f.S().SimulatedAds().IsReady(AdKind::Interstitial, ads->interstitialAdUnitId))
      << "loaded again";
  f.AnswerProbes(200);  // watched
  const auto events = f.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].name, "video_ads_available");
  EXPECT_EQ(Params(events[0]),
            (Strings{"ad_type=interstitial", "placement=after_level", "result=success", "connection=1"}));
  EXPECT_EQ(events[1].name, "video_ads_started");
  EXPECT_EQ(Params(events[1])[2], "result=start");
  EXPECT_EQ(events[2].name, "video_ads_watch");
  EXPECT_EQ(Params(events[2]),
            (Strings{"ad_type=interstitial", "placement=after_level", "result=watched", "connection=1"}));
  EXPECT_EQ(f.http->timeouts, (std::vector<int>{5, 5, 7})) << "the watch report probes for 7 s";

  // a reward 10 s before keeps the next interstitial back
  f.clock->Advance(std::chrono::seconds(40));
  // The 40 s before this cleared the interval left by the shown interstitial, so only the reward
  // can explain the refusal below.
  ASSERT_TRUE(AdsHelper::IsRewardedReady("Get_Gold"));
  AdsHelper::ShowRewarded([](bool) {});
  f.tw.Seconds(3.5f);
  f.clock->Advance(std::chrono::seconds(10));
  AdsHelper::ShowInterstitial();
  EXPECT_FALSE(shown());
}

// Each failure raises the counter and the next wait is 2 to that power. Failures come at about
// 0.2, 2.3, 6.4 and 14.5 s, with waits of 2, 4 and 8 s between them. The subscription is made at
// 0.5 s, so it sees the last three while the counter stands at 4.
TEST(AdsHelperTest, FailedLoadsRetryAfterDoublingDelaysUntilOneLoads) {
  FrontsWorld f(AdViewer::None);
  AdsHelper* ads = Open(f);
  std::vector<double> failedAt;
  auto onFailed = f.S().Ads().Callbacks(AdKind::Rewarded).loadFailed.Subscribe([&](const std::string&, int) {
    failedAt.push_back(f.tw->GetTime().time);
  });
  f.tw.Seconds(15.0f);
  ASSERT_EQ(failedAt.size(), 3u);
  EXPECT_EQ(ads->rewardedRetryAttempt, 4) << "the first failure came during the start";
  // each retry waits 2 ^ attempts s, then the load takes its 0.1 s
  EXPECT_NEAR(failedAt[1] - failedAt[0], 4.1, 0.05);
  EXPECT_NEAR(failedAt[2] - failedAt[1], 8.1, 0.05);
  for (int attempt = 1; attempt <= 5; ++attempt)
    EXPECT_DOUBLE_EQ(AdsHelper::RetryDelay(attempt), std::pow(2.0, attempt));
  f.S().SimulatedAds().SetViewer(AdViewer::Watch);
  // The pending wait is 16 s, so the retry starts at about 30.5 s and loads 0.1 s later. These 17
  // s run to 32.5 s and cover it.
  f.tw.Seconds(17.0f);
  EXPECT_EQ(ads->rewardedRetryAttempt, 0) << "a load resets the counter";
  EXPECT_TRUE(AdsHelper::IsRewardedReady("Get_Gold"));
}

// The second scene brings an AdsHelper of its own. After two frames that one is gone and the first
// is the only one found, so pointers to it stay valid across scene loads.
TEST(AdsHelperTest, ALaterFrontDoesNotReplaceTheFirst) {
  FrontsWorld f;
  AdsHelper* first = Open(f);
  f.tw.LoadSceneJson(
      engine::Json::parse(R"({"objects": [{"name": "Ads", "components": [{"type": "AdsHelper"}]}]})"),
      "Next");
  f.tw.Frames(2);
  EXPECT_EQ(AdsHelper::Instance(), first) << "it survives the scene load and stays the front";
  EXPECT_EQ(f.tw->FindObjectsOfType<AdsHelper>().size(), 1u);
}

}  // namespace

namespace {

// The ad front asks the screens for the terms 1 s after the ad service started; the screens show them
// on their first frame as well, and a later call finds them shown.
TEST(AdsHelperTest, TheTermsAreAskedFor1sAfterTheAdServiceStarted) {
  FrontsWorld f;
  AdsHelper::ResetClassState();
  f.tw->Settings().SetInt("IsShowTerms", 0);
  f.tw->Settings().SetInt("FirstLevelComplited", 1);
  ASSERT_TRUE(f.tw.LoadScene("Level 2"));
  f.tw.Seconds(0.5f);
  engine::GameObject* window = f.tw->Find("Level/Screens/TermsPopUp/Window");
  ASSERT_NE(window, nullptr);
  // The pop-up shows and hides by scale: 1 is visible and 0 is hidden, while the object itself
  // stays findable.
  EXPECT_FLOAT_EQ(window->GetTransform().LocalScale().x, 1.0f) << "shown by the screens";
  auto* popUp = f.tw->FindObjectOfType<Pelmora::TermsPopUp>();
  ASSERT_NE(popUp, nullptr);
  // The qualified name calls the base version directly, whatever TermsPopUp may override.
  popUp->IUIPopUp::HidePopUp();  // closed without accepting
  f.tw.Seconds(0.5f);            // 1.0 s: the service started at 0.1 s
  EXPECT_FLOAT_EQ(window->GetTransform().LocalScale().x, 0.0f);
  ASSERT_TRUE(AdsHelper::Instance()->Inited);
  // This reaches 1.6 s, past the request due at 1.1 s. The check at 1.0 s came just before it, so
  // the window was still closed then.
  f.tw.Seconds(0.6f);
  EXPECT_FLOAT_EQ(window->GetTransform().LocalScale().x, 1.0f) << "asked again by the ad front";
}

}  // namespace
