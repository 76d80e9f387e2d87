/*
 * Checks which tutorial overlay shows for a given stored progress and what makes it give way to
 * the next one. LoadWithTutor writes the three lesson flags, loads the crowd level with a tutor
 * object and keeps the tutor; Shown then reads the four overlay objects in a fixed order. The
 * parameterized test covers the choice at level start, and the two others follow the lessons over
 * time through button calls and InputAdapter::InputZ.
 */
#include <gtest/gtest.h>

#include "game/grid/TutorAnimation.h"
#include "tests/game/combat/CrowdScene.h"

namespace {

// The level of the crowd tests with the tutorial's three overlays.
class TutorTest : public CrowdScene {
 protected:
  void LoadWithTutor(int firstLevel, int preMerge, int merge) {
    tw->Settings().SetInt("FirstLevelComplited", firstLevel);
    tw->Settings().SetInt("PreMergeTutorComplited", preMerge);
    tw->Settings().SetInt("MergeTutorComplited", merge);
    // The flags are stored before this load because the lesson is chosen as the level starts. The
    // hands start inactive but the merge content starts active, so a false in the last place of
    // Shown means that the tutor hid it.
    Load(R"({"name": "Tutor", "components": [{"type": "TutorAnimation", "moveTutorGO": {"ref": "move"},
              "preMergeTutorGO": {"ref": "preMerge"}, "mergeTutorGO": {"ref": "merge"},
              "mergeContentGO": {"ref": "content"}}],
             "children": [{"id": "move", "name": "Move", "active": false},
                          {"id": "preMerge", "name": "PreMerge", "active": false},
                          {"id": "merge", "name": "Merge", "active": false},
                          {"id": "content", "name": "Content"}]})");
    tutor = TutorAnimation::Instance();
  }
  std::vector<bool> Shown() const {
    return {tutor->moveTutorGO->ActiveSelf(), tutor->preMergeTutorGO->ActiveSelf(),
            tutor->mergeTutorGO->ActiveSelf(), tutor->mergeContentGO->ActiveSelf()};
  }
  TutorAnimation* tutor = nullptr;
};

struct LessonCase {
  int firstLevel, preMerge, merge;
  bool forcedRun;
  std::vector<bool> shown;  // move, pre-merge, merge hand, merge content
};
class LessonOrderTest : public TutorTest, public testing::WithParamInterface<LessonCase> {};

TEST_P(LessonOrderTest, ALevelStartsWithTheFirstLessonNotDone) {
  const LessonCase& c = GetParam();
  LoadWithTutor(c.firstLevel, c.preMerge, c.merge);
  EXPECT_EQ(GameController::GameState() == GameState::Run, c.forcedRun);
  EXPECT_EQ(TutorAnimation::IsMoveTutor(), c.forcedRun);
  EXPECT_EQ(Shown(), c.shown);
}

// In the last row a first-level value of 2 brings the move lesson back although both merge lessons
// are done, so that flag is not a plain yes or no.
INSTANTIATE_TEST_SUITE_P(Lessons, LessonOrderTest,
                         testing::Values(LessonCase{0, 0, 0, true, {true, false, false, false}},
                                         LessonCase{1, 0, 0, false, {false, true, false, false}},
                                         LessonCase{1, 1, 0, false, {false, false, true, true}},
                                         LessonCase{1, 1, 1, false, {false, false, false, false}},
                                         LessonCase{2, 1, 1, true, {true, false, false, false}}));

TEST_F(TutorTest, TheBuyPressStoresThePreMergeLessonAndTheMergeLessonFollows) {
  LoadWithTutor(1, 0, 0);
  tutor->ClickBuyButton();
  EXPECT_EQ(tw->Settings().GetInt("PreMergeTutorComplited", 0), 1);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, false}));
  // The buy press hides its hand at once, but the merge lesson comes after a delay that has to end
  // within 0.35 seconds.
  tw.Seconds(0.35f);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true, true}));
  tutor->ClickBuyButton();  // outside the pre-merge lesson: nothing
  tutor->ClickOk();
  tw.Seconds(0.35f);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(TutorTest, TheMoveHandShowsAfterTwoIdleSecondsOfTheRunAndHidesOnTheDrive) {
  StoreTiers({0});
  LoadWithTutor(1, 1, 1);
  StartRun();
  InputAdapter::InputZ = 0;
  // With 0.55 seconds counted as already run, the two checks fall at 1.9 and 2.05 seconds, just
  // before and just after the two-second mark.
  tw.Seconds(1.9f - 0.55f);
  EXPECT_FALSE(TutorAnimation::IsMoveTutor());
  tw.Seconds(0.15f);
  EXPECT_TRUE(TutorAnimation::IsMoveTutor());
  EXPECT_TRUE(tutor->moveTutorGO->ActiveSelf());
  InputAdapter::InputZ = 1;
  tw.Seconds(0.04f);
  EXPECT_FALSE(TutorAnimation::IsMoveTutor());
  EXPECT_FALSE(tutor->moveTutorGO->ActiveSelf());
}

}  // namespace
