/*
 * Checks the overlays drawn over the game: the simulated ad with its countdown and close control,
 * and the developer log. ShownAd brings an ad on screen and logs its callbacks, and time passes
 * only through Pump, so the tests decide exactly how long an ad has run. Collect adds an overlay's
 * draws to a frame, and HandlePointer takes taps away from the game while an ad is shown.
 */
#include "engine/services/ServiceOverlays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputState.h"
#include "engine/services/DevLog.h"
#include "engine/services/SimulatedAdNetwork.h"

using namespace engine;

namespace {

const std::string kUnit = "fedcba9876543210";

struct ShownAd {
  SimulatedAdNetwork ads;
  std::vector<std::string> log;
  // Declared after ads and log, so they are destroyed first, before the log their callbacks write
  // to.
  engine::Subscription onHidden, onClicked, onReward;
  explicit ShownAd(AdKind kind) : ads(Config(), 1, AdViewer::Person) {
    auto& c = ads.Callbacks(kind);
    onHidden = c.hidden.Subscribe([this](const std::string&) { log.push_back("hidden"); });
    onClicked = c.clicked.Subscribe([this](const std::string&) { log.push_back("clicked"); });
    onReward = c.rewardReceived.Subscribe(
        [this](const std::string&, const std::string&, int) { log.push_back("reward"); });
    ads.Initialize("key", [](ConsentDialogState) {});
    // Each step is pumped past its latency of 0.1 s before the next, since an ad must be
    // initialized, then loaded, then shown.
    ads.Pump(0.2);
    ads.Load(kind, kUnit);
    ads.Pump(0.2);
    ads.Show(kind, kUnit);
    ads.Pump(0.01);
  }
  static AdNetworkConfig Config() {
    AdNetworkConfig c;
    c.initLatency = 0.1;
    c.fillRate = 1;
    c.loadLatency = 0.1;
    c.rewardedSeconds = 10;
    c.interstitialSeconds = 5;
    c.closeDelay = 2;
    return c;
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += 0.1) ads.Pump(0.1);
  }
};

std::vector<std::string> Texts(const RenderFrame& f) {
  std::vector<std::string> out;
  for (const UiDraw& d : f.ui)
    if (d.kind == UiDraw::Kind::Text) out.emplace_back(d.text);
  return out;
}

// A tap: the finger goes down at p in one frame and up in the next; the overlay sees both.
void Tap(AdOverlay& overlay, SimulatedAdNetwork& ads, InputState& input, Vec2 p) {
  input.SetPointer(p, true);
  EXPECT_TRUE(overlay.HandlePointer(ads, input));
  // The overlay clears the pressed state in the shared input, so code that reads it later in the
  // frame finds no press.
  EXPECT_FALSE(input.pointerDown) << "the game does not see the pointer";
  input.SetPointer(p, false);
  overlay.HandlePointer(ads, input);
  // Lets the ad network act on the tap, so that its callbacks are in the log when the helper
  // returns.
  ads.Pump(0.01);
}

TEST(AdOverlay, CountsDownAndShowsTheCloseControlOnlyWhenTheAdMayBeClosed) {
  ShownAd a(AdKind::Interstitial);
  AdOverlay overlay;
  RenderFrame frame;
  overlay.Collect(a.ads, frame);
  // The seconds are rounded up: 0.01 s after the start 4.99 s remain and show as 5, and after 2.5
  // s more about 2.49 s remain and show as 3. By then the close delay of 2 s is over, so the X
  // appears.
  EXPECT_EQ(Texts(frame), (std::vector<std::string>{"AD", "Ad ends in 5 s"}));
  a.Run(2.5);
  // Collect appends to the frame, so the texts of the first call have to go.
  frame.ui.clear();
  overlay.Collect(a.ads, frame);
  EXPECT_EQ(Texts(frame), (std::vector<std::string>{"AD", "Ad ends in 3 s", "X"}));
  EXPECT_EQ(AdOverlay::Countdown(0), "Ad");
}

TEST(AdOverlay, ARewardedAdClosedBeforeItsEndGivesNoRewardAndOneWatchedToTheEndDoes) {
  for (bool toTheEnd : {false, true}) {
    ShownAd a(AdKind::Rewarded);
    AdOverlay overlay;
    InputState input;
    const Vec2 close = AdOverlay::CloseRect(input.screenSize).Center();
    Tap(overlay, a.ads, input, close);
    EXPECT_NE(a.ads.Current(), nullptr) << "no closing before the close control shows";
    // This is the only tap that counts as a click. The log holds a single "clicked", so the early
    // tap on the hidden close control neither closed the ad nor clicked it.
    Tap(overlay, a.ads, input, {100, 100});
    // 3 s is past the close delay of 2 s but short of the 10 s for the reward, while 10.5 s is
    // past both.
    a.Run(toTheEnd ? 10.5 : 3);
    Tap(overlay, a.ads, input, close);
    EXPECT_EQ(a.ads.Current(), nullptr);
    EXPECT_EQ(a.log, toTheEnd ? (std::vector<std::string>{"clicked", "reward", "hidden"})
                              : (std::vector<std::string>{"clicked", "hidden"}));
    EXPECT_FALSE(overlay.HandlePointer(a.ads, input)) << "without an ad the pointer is the game's";
  }
}

TEST(DevLogOverlay, ShowsTheLatestLinesWithTheirCategoryAndColourWhileVisible) {
  DevLog log;
  for (int i = 0; i < 20; ++i) log.Write("Line", std::to_string(i), "Analytics", Color{0, 1, 0, 1});
  log.Write("Init", "", "Ads", Color{1, 0, 0, 1});
  DevLogOverlay overlay;
  RenderFrame frame;
  overlay.Collect(log, frame);
  EXPECT_TRUE(frame.ui.empty()) << "hidden until toggled";
  log.Toggle();
  overlay.Collect(log, frame);
  ASSERT_EQ(overlay.ShownTexts().size(), DevLogOverlay::kShownLines);
  // Of the 21 lines written, the overlay keeps the last 16: numbers 5 to 19 and the Init line. A
  // line with an empty value is shown without the colon.
  EXPECT_EQ(overlay.ShownTexts().front(), "[Analytics] Line: 5");
  EXPECT_EQ(overlay.ShownTexts().back(), "[Ads] Init");
  const UiDraw& last = frame.ui.back();
  EXPECT_EQ(last.kind, UiDraw::Kind::Text);
  EXPECT_EQ(last.color.r, 1.0f);
  EXPECT_EQ(last.color.g, 0.0f);
}

}  // namespace
