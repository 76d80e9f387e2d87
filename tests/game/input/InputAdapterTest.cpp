/*
 * Feeds pointer input to an InputAdapter frame by frame and checks its two outputs: the drive
 * InputZ, which stays between 0 and 1, and the sideways moves raised through NeedMoveXAction. The
 * fixture subscribes in SetUp and adds up the count and sum of those moves, while Load builds the
 * scene with known smoothing rates. Driving needs the Run phase and a stored terms flag of 1, so
 * the tests call Load and then Run before touching the screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/StoredSettings.h"
#include "engine/testing/TestWorld.h"
#include "game/flow/GameController.h"
#include "game/input/InputAdapter.h"

using engine::Json;
using engine::Vec2;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// The store, a controller that stays on the grid until told otherwise, and the adapter.
class InputAdapterTest : public testing::Test {
 protected:
  // The extra objects are pasted in after the last entry of the list, so a non-empty string must
  // begin with a comma.
  void Load(const char* extraObjects = "") {
    tw.LoadSceneJson(Json::parse(std::string(R"({"objects": [
        {"name": "save", "components": [{"type": "TempSaveLoad"}]},
        {"name": "game", "components": [{"type": "GameController", "isSlingController": true}]},
        {"name": "input", "components": [{"type": "InputAdapter",
           "smoothX": 5, "smoothZUp": 2, "smoothZDown": 4}]})") +
                                 extraObjects + "]}"));
    tw.Frames(1);
  }
  void SetUp() override {
    tw->Settings().SetInt("IsShowTerms", 1);
    sub = InputAdapter::NeedMoveXAction.Subscribe([this](float dx) {
      ++moves;
      sum += dx;
    });
  }
  void Run() { GameController::SetGameState(GameState::Run); }

  // The subscription is declared after the world and is therefore destroyed before it.
  engine::TestWorld tw;
  engine::Subscription sub;
  int moves = 0;
  double sum = 0;
};

TEST_F(InputAdapterTest, DriveRisesWhileHeldAndFallsWhileLiftedWithinZeroToOne) {
  Load();
  Run();
  tw.PointerDown({360, 100});
  tw.Frames(1);
  EXPECT_NEAR(InputAdapter::InputZ, 2 * kDt, 1e-5) << "the press frame already drives";
  EXPECT_EQ(moves, 0) << "no move on the press frame";
  tw.Frames(14);
  // Fifteen held frames at 2 per second give 15 * 2 / 60 = 0.5. Sixty more would pass 1, so the
  // next check shows the cap.
  EXPECT_NEAR(InputAdapter::InputZ, 0.5f, 1e-4);
  EXPECT_EQ(moves, 14) << "a still finger raises a move every held frame";
  EXPECT_EQ(sum, 0.0);
  tw.Frames(60);
  EXPECT_EQ(InputAdapter::InputZ, 1.0f);

  tw.PointerUp({360, 100});
  tw.Frames(6);
  // Six lifted frames at 4 per second take off 0.4, which leaves 0.6.
  EXPECT_NEAR(InputAdapter::InputZ, 1 - 6 * 4 * kDt, 1e-4);
  // 14 moves from the first stretch and 60 from the second; the press frame added none.
  EXPECT_EQ(moves, 74) << "no moves while lifted";
  tw.Frames(60);
  EXPECT_EQ(InputAdapter::InputZ, 0.0f);
}

TEST_F(InputAdapterTest, DragAcrossTheScreenAddsUpToTheWholeWidth) {
  Load();
  Run();
  tw.PointerDown({0, 100});
  tw.Frames(1);
  tw.PointerMove({720, 100});
  tw.Frames(1);
  EXPECT_NEAR(sum, 1.0 * kDt * 5, 1e-6) << "the first step is the gap times frame time times smoothX";
  // Each step covers part of the remaining gap, so the sum nears the full width gradually and
  // needs many frames to get within the tolerance.
  tw.Frames(240);
  EXPECT_NEAR(sum, 1.0, 1e-4);
  EXPECT_NEAR(InputAdapter::Instance()->floatingX, 1.0f, 1e-4);
  EXPECT_EQ(InputAdapter::Instance()->curX, 1.0f);

  // lifting and putting the finger down elsewhere re-anchors: no move
  tw.PointerUp({720, 100});
  tw.Frames(1);
  const double before = sum;
  tw.PointerDown({100, 100});
  tw.Frames(3);
  EXPECT_NEAR(sum, before, 1e-9);
  EXPECT_NEAR(InputAdapter::Instance()->floatingX, 100.0f / 720.0f, 1e-6);
}

TEST_F(InputAdapterTest, OffTheRunOrBeforeTheTermsTheDriveDropsAtOnceAndNothingMoves) {
  struct Case {
    const char* name;
    GameState state;
    int terms;  // -1: never stored
  } cases[] = {{"grid", GameState::Grid, 1},
               {"fight", GameState::Fight, 1},
               {"end", GameState::End, 1},
               {"terms not accepted", GameState::Run, 0},
               {"terms never shown", GameState::Run, -1},
               {"terms flag not 1", GameState::Run, 2}};
  for (const Case& c : cases) {
    // Each case gets its own world, yet the fixture's subscription still counts its moves because
    // the event is static.
    engine::TestWorld w;
    if (c.terms >= 0) w->Settings().SetInt("IsShowTerms", c.terms);
    w.LoadSceneJson(Json::parse(R"({"objects": [
        {"name": "save", "components": [{"type": "TempSaveLoad"}]},
        {"name": "game", "components": [{"type": "GameController", "isSlingController": true}]},
        {"name": "input", "components": [{"type": "InputAdapter", "smoothX": 5, "smoothZUp": 2, "smoothZDown": 4}]}]})"));
    GameController::SetGameState(c.state);
    moves = 0;
    // Falling at the normal rate would leave about 0.63 after one frame, so a reading of 0 proves
    // that the drive is cut at once.
    InputAdapter::InputZ = 0.7f;
    w.PointerDown({0, 100});
    w.Frames(1);
    EXPECT_EQ(InputAdapter::InputZ, 0.0f) << c.name;
    w.PointerMove({700, 100});
    w.Frames(30);
    EXPECT_EQ(InputAdapter::InputZ, 0.0f) << c.name;
    EXPECT_EQ(moves, 0) << c.name;
  }
}

TEST_F(InputAdapterTest, TouchOnTheUpperPartOfTheScreenStopsTheCrowdAtOnce) {
  // at depth 10 this camera sees heights 10 +- 5.77: world height 12 is at about 862 pixels up
  Load(R"(, {"name": "cam", "tag": "MainCamera", "position": [0, 10, 0],
             "components": [{"type": "Camera", "fieldOfView": 60}]})");
  Run();
  tw.PointerDown({360, 200});
  tw.Frames(30);
  EXPECT_GT(InputAdapter::InputZ, 0.9f);
  const int movesOnTrack = moves;

  // 900 lies above the limit of about 862 pixels and 820 below it, so the finger crosses the line
  // both ways without being lifted.
  tw.PointerMove({360, 900});
  tw.Frames(1);
  EXPECT_EQ(InputAdapter::InputZ, 0.0f);
  EXPECT_EQ(moves, movesOnTrack);

  tw.PointerMove({360, 820});
  tw.Frames(1);
  EXPECT_NEAR(InputAdapter::InputZ, 2 * kDt, 1e-5) << "below height 12 it drives again, from 0";
  EXPECT_EQ(moves, movesOnTrack + 1);
}

}  // namespace
