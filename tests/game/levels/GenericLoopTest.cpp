/*
 * Checks the level loop from stored counter to loaded level, and then the small screens that
 * accompany it. The fixture builds a save system, a levels object with a recording provider, the
 * game object and a level label. The counter grows without limit; the number that reaches the
 * provider is wrapped to its level count, while the label shows the counter plus one. The
 * remaining tests set progress bar, stars and loading text directly and read back what they
 * display.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/StoredSettings.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Text.h"
#include "game/levels/CustomLevelsProvider.h"
#include "game/levels/GameC.h"
#include "game/levels/LevelsController.h"
#include "game/levels/QAConsole.h"
#include "game/persistence/SaveLoadSystem.h"
#include "game/ui/generic/LevelUI.h"
#include "game/ui/generic/LoadingScreen.h"
#include "game/ui/generic/MenuUI.h"
#include "game/ui/generic/ProgressBar.h"
#include "game/ui/generic/StarsUI.h"

using engine::Json;

namespace {

// Records the numbers it is asked to load.
class RecordingProvider : public engine::Behaviour, public ILevelProvider {
 public:
  int count = 5;
  std::vector<int> loads;
  int reloads = 0;
  void LoadLevel(int n) override { loads.push_back(n); }
  void Reload() override { ++reloads; }
  int LevelsCount() const override { return count; }
};

class GenericLoopTest : public testing::Test {
 protected:
  // The loop's objects; the provider goes onto the levels object before it wakes.
  RecordingProvider* Build(int levelsCount, int storedLevel) { return BuildIn(tw, levelsCount, storedLevel); }
  // The world parameter hides the member of the same name, so a test can build into a world of its
  // own. A storedLevel of 0 writes no save data at all, which stands for a first start.
  RecordingProvider* BuildIn(engine::TestWorld& tw, int levelsCount, int storedLevel) {
    if (storedLevel)
      tw->Settings().SetString("Data", R"({"Game":{"Level":{"Value":)" + std::to_string(storedLevel) + "}}}");
    tw->CreateObject("save")->AddComponent<SaveLoadSystem>();
    engine::GameObject* levels = tw->CreateObject("levels");
    // While the object is inactive its components do not wake. That leaves time to add the
    // provider and set its count before the controller wakes and looks for one.
    levels->SetActive(false);
    auto* p = levels->AddComponent<RecordingProvider>();
    p->count = levelsCount;
    levels->AddComponent<LevelsController>();
    levels->SetActive(true);
    tw->CreateObject("game")->AddComponent<GameC>();
    label = tw->CreateObject("label")->AddComponent<engine::Text>();
    auto* ui = tw->CreateObject("levelUI")->AddComponent<Dravik::UI::LevelUI>();
    ui->levelText = label;
    return p;
  }
  engine::TestWorld tw;
  // Points into the world that was built last, so it may be used only while that world lives.
  engine::Text* label = nullptr;
};

TEST_F(GenericLoopTest, FirstLevelStartsOneFrameAfterTheFirst) {
  RecordingProvider* p = Build(5, 0);
  int inits = 0;
  auto sub = GameC::OnInitComplite.Subscribe([&] { ++inits; });
  // The first frame must neither raise the init event nor load a level; both come with the second,
  // which is why the other loop tests run two frames before they look.
  tw.Frames(1);
  EXPECT_EQ(inits, 0);
  EXPECT_TRUE(p->loads.empty());
  tw.Frames(1);
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(p->loads, std::vector<int>{0});
  EXPECT_EQ(label->GetText(), "Level 1");
}

// The provider is asked for the stored counter modulo its count: 7 of 5 gives 2, while the label
// shows 7 + 1. With a count of 0 there is nothing to wrap over, so 6 is passed on unchanged.
TEST_F(GenericLoopTest, CounterWrapsOverTheProvidersLevels) {
  struct Case {
    int count, stored, asked;
    const char* label;
  } cases[] = {{5, 7, 2, "Level 8"}, {3, 4, 1, "Level 5"}, {0, 6, 6, "Level 7"}, {5, 9, 4, "Level 10"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    engine::TestWorld w;  // a fresh world per case
    RecordingProvider* p = BuildIn(w, c.count, c.stored);
    w.Frames(2);
    ASSERT_EQ(p->loads.size(), 1u);
    EXPECT_EQ(p->loads[0], c.asked);
    EXPECT_EQ(label->GetText(), c.label);
  }
}

TEST_F(GenericLoopTest, NextLevelRaisesTheCounterAndRestartKeepsIt) {
  RecordingProvider* p = Build(5, 4);
  tw.Frames(2);
  int unloads = 0;
  auto sub = GameC::OnLevelUnload.Subscribe([&] {
    ++unloads;
    // The start has already made one load, so at the first unload the list holds one entry and at
    // the second two. A load made before its unload would put the size one ahead.
    EXPECT_EQ(p->loads.size(), static_cast<size_t>(unloads));  // the unload comes before the load
  });
  // The counter goes from 4 to 5, and 5 modulo 5 asks for level 0.
  GameC::Instance()->NextLevel();
  EXPECT_EQ(GameC::Level(), 5);
  EXPECT_EQ(p->loads.back(), 0);  // level 0 again
  // The raised counter is already in the stored text, without a further frame or a separate save
  // call.
  EXPECT_NE(tw->Settings().GetString("Data").find(R"("Level":{"Value":5})"), std::string::npos);
  GameC::Instance()->RestartLevel();
  EXPECT_EQ(GameC::Level(), 5);
  EXPECT_EQ(p->loads.back(), 0);
  EXPECT_EQ(unloads, 2);
}

TEST_F(GenericLoopTest, ControllerWithoutProviderWarns) {
  // The capture has to exist before the controller is added, because the warning is logged while
  // the controller is being created.
  engine::LogCapture log;
  tw->CreateObject("levels")->AddComponent<LevelsController>();
  EXPECT_TRUE(log.Contains("Провайдер не выбран! Так это не работает"));
  EXPECT_EQ(LevelsController::Instance()->LevelsCount(), 0);
  LevelsController::Instance()->LoadLevel(3);  // loads nothing, no crash
}

TEST_F(GenericLoopTest, CustomProviderHasNoLevels) {
  CustomLevelsProvider p;
  EXPECT_EQ(p.LevelsCount(), 0);
}

// Spaces around the number and a minus sign are accepted, but the whole text must be a number, so
// "4x" gives 0 rather than 4. A value that does not fit an int also gives 0 and is not clamped.
TEST(QAConsoleTest, ParsesDecimalNumbersOnly) {
  struct Case {
    const char* text;
    int n;
  } cases[] = {{"7", 7}, {" 12 ", 12}, {"-3", -3}, {"abc", 0}, {"", 0}, {"4x", 0}, {"99999999999", 0}};
  for (const auto& c : cases) EXPECT_EQ(QAConsole::ParseLevel(c.text), c.n) << c.text;
}

TEST(GenericScreensTest, ProgressFormats) {
  engine::TestWorld tw;
  auto* go = tw->CreateObject("bar");
  auto* bar = go->AddComponent<Dravik::UI::ProgressBar>();
  bar->bar = go->AddComponent<engine::Image>();
  bar->text = tw->CreateObject("text")->AddComponent<engine::Text>();
  // The one-argument form takes a fraction: 0.25 fills a quarter of the image and is written as 25
  // in the default format.
  bar->SetProgress(0.25f);
  EXPECT_FLOAT_EQ(bar->bar->FillAmount(), 0.25f);
  EXPECT_EQ(bar->text->GetText(), "25 %");
  bar->Reset();
  EXPECT_FLOAT_EQ(bar->bar->FillAmount(), 0.0f);
  EXPECT_EQ(bar->text->GetText(), "0 %");
  // With two placeholders the text shows the count and the total, while the fill is their
  // quotient.
  bar->format = "{0} / {1}";
  bar->SetProgress(1, 3);
  EXPECT_NEAR(bar->bar->FillAmount(), 1.0f / 3.0f, 1e-6f);
  EXPECT_EQ(bar->text->GetText(), "1 / 3");
  bar->SetProgress(1, 0);  // no count: nothing changes
  EXPECT_EQ(bar->text->GetText(), "1 / 3");
}

TEST(GenericScreensTest, StarsByCount) {
  engine::TestWorld tw;
  auto* stars = tw->CreateObject("stars")->AddComponent<Dravik::UI::StarsUI>();
  stars->starIcon = "star";
  stars->starBackgroundIcon = "empty";
  for (int i = 0; i < 5; ++i) stars->stars.push_back(tw->CreateObject("s")->AddComponent<engine::Image>());
  struct Case {
    int count, lit;
  } cases[] = {{2, 2}, {0, 0}, {-1, 0}, {5, 5}, {9, 5}};
  // All cases run on the same object, so going from two lit stars to none also checks that stars
  // are switched off again. Counts outside 0 to 5 are held to that range.
  for (const auto& c : cases) {
    stars->SetCount(c.count);
    int lit = 0;
    for (auto& s : stars->stars) lit += s->Sprite() == "star";
    EXPECT_EQ(lit, c.lit) << c.count;
    EXPECT_EQ(stars->stars.back()->Sprite(), c.lit == 5 ? "star" : "empty");
  }
}

// The count is the whole part of seconds times speed, modulo 4, so it runs from 0 to 3 and starts
// over. For 1.9 s at speed 2 that is 3.8, hence 3 dots; for 2.1 s it is 4.2, hence none.
TEST(GenericScreensTest, LoadingDots) {
  struct Case {
    double seconds;
    float speed;
    int dots;
  } cases[] = {{0.0, 1, 0}, {0.99, 1, 0}, {1.0, 1, 1}, {3.5, 1, 3},
               {4.2, 1, 0}, {0.5, 2, 1},  {1.9, 2, 3}, {2.1, 2, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(LoadingScreen::DotCount(c.seconds, c.speed), c.dots) << c.seconds << " x" << c.speed;
  engine::TestWorld tw;
  auto* go = tw->CreateObject("loading");
  auto* text = go->AddComponent<engine::Text>();
  go->AddComponent<LoadingScreen>();
  tw.Seconds(2.5f);
  EXPECT_EQ(text->GetText(), "Loading..");
}

}  // namespace
