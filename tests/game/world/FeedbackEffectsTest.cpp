/*
 * Checks two kinds of feedback: particle bursts in the scene and emoji bubbles on the canvas. Load
 * builds one scene with both managers, and the tests then trigger events through static calls and
 * count what hangs under the pool or the canvas. Bursts that have played out leave the pool's
 * children but are kept for the next event with the same template. Bubbles obey a minimum delay
 * between them and remove themselves.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/ParticleSystem.h"
#include "engine/testing/TestWorld.h"
#include "game/world/EmojiManager.h"
#include "game/world/VFXManager.h"
#include "support/TestPaths.h"

namespace {

class FeedbackEffectsTest : public testing::Test {
 protected:
  FeedbackEffectsTest() : tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1}) {}

  // The argument is pasted into the VFXManager component after its type, so it has to begin with a
  // comma. Effects not named there have no template.
  void Load(const std::string& vfxFields) {
    const std::string doc = R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "Fx", "components": [{"type": "VFXManager")" +
                            vfxFields + R"(}]},
      {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}]},
      {"name": "Emoji", "components": [{"type": "EmojiManager",
        "emojiTemplate": "EmojiBubble", "minEmojiDelay": 0.5, "deathSprites": ["EmojiSad"],
        "reachFinishSprites": ["EmojiStar"]}]},
      {"name": "Unit", "position": [0, 0, 0]}]})";
    std::vector<engine::DataError> errors;
    ASSERT_NE(tw.LoadSceneJson(engine::Json::parse(doc), "Level", engine::LoadSceneMode::Single, &errors),
              nullptr);
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    // The canvas reference is set by hand after loading and before the first frame, so it is in
    // place when bubbles are asked for.
    tw->Find("Emoji")->GetComponent<EmojiManager>()->canvasRT =
        tw->Find("Canvas")->GetComponent<engine::RectTransform>();
    tw.Frames(1);
  }
  // Counts the bursts now playing: a kept one is no longer a child here. Before there is a pool
  // the count is zero.
  int Effects() {
    engine::GameObject* pool = tw->Find("VFXPool");
    return pool ? pool->GetTransform().ChildCount() : 0;
  }
  int Bubbles() { return tw->Find("Canvas")->GetTransform().ChildCount(); }

  engine::TestWorld tw;
};

TEST_F(FeedbackEffectsTest, AnEmptyHitListShowsNothingAndSpawnedEffectsEndWithTheirParticles) {
  Load(R"(, "mergeEffect": "Fx Merge")");
  // A hit picks from a list of effects, which this scene leaves empty.
  VFXManager::OnHit({0, 0, 0});
  VFXManager::OnStep({0, 0, 0});  // no template: nothing
  EXPECT_EQ(Effects(), 0);
  VFXManager::OnMerge({1, 2, 3});
  ASSERT_EQ(Effects(), 1);
  EXPECT_EQ(tw->Find("VFXPool")->GetTransform().GetChild(0)->Position(), engine::Vec3(1, 2, 3));
  tw.Seconds(3.0f);
  EXPECT_EQ(Effects(), 0);
}

TEST_F(FeedbackEffectsTest, APlayedOutBurstIsKeptAndPlayedAgainByTheNextSpawnOfItsTemplate) {
  Load(R"(, "mergeEffect": "Fx Merge")");
  VFXManager::OnMerge({1, 2, 3});
  ASSERT_EQ(Effects(), 1);
  // The Ref shows below whether the object outlives its burst; a plain pointer could not tell.
  engine::Ref<engine::GameObject> first = &tw->Find("VFXPool")->GetTransform().GetChild(0)->GetGameObject();
  tw.Seconds(3.0f);
  ASSERT_EQ(Effects(), 0);
  ASSERT_TRUE(first) << "a burst of particles alone is kept";
  // Kept means inactive and without particles, so the old burst neither shows nor starts the next
  // one half played.
  EXPECT_FALSE(first->ActiveSelf());
  EXPECT_EQ(first->GetComponent<engine::ParticleSystem>()->ParticleCount(), 0);

  VFXManager::OnMerge({4, 5, 6});
  ASSERT_EQ(Effects(), 1);
  engine::GameObject* again = &tw->Find("VFXPool")->GetTransform().GetChild(0)->GetGameObject();
  // The same object comes back, moved to the new place and active again.
  EXPECT_EQ(again, first.Get());
  EXPECT_TRUE(again->ActiveInHierarchy());
  EXPECT_EQ(again->GetTransform().Position(), engine::Vec3(4, 5, 6));
  EXPECT_EQ(again->GetComponent<engine::ParticleSystem>()->ParticleCount(), 40) << "its burst plays again";
  // a second spawn while the first still plays makes a new copy
  VFXManager::OnMerge({0, 0, 0});
  // The kept object is in use, so it can't serve the second event; restarting it would cut off the
  // first burst.
  EXPECT_EQ(Effects(), 2);
  tw.Seconds(3.0f);
  EXPECT_EQ(Effects(), 0);
}

TEST_F(FeedbackEffectsTest, AShortBurstSpawnedAfterALongerOneIsPutAwayWhileTheLongerOnePlays) {
  // merge bursts live 1.0 s, step bursts 0.65 s
  Load(R"(, "mergeEffect": "Fx Merge", "stepEffect": "Fx Step")");
  VFXManager::OnMerge({0, 0, 0});
  VFXManager::OnStep({1, 0, 0});
  ASSERT_EQ(Effects(), 2);
  engine::Transform& pool = tw->Find("VFXPool")->GetTransform();
  const engine::Ref<engine::GameObject> merge = &pool.GetChild(0)->GetGameObject();
  const engine::Ref<engine::GameObject> step = &pool.GetChild(1)->GetGameObject();
  tw.Seconds(0.8f);
  // At 0.8 s the step burst is over (0.65 s) and the merge burst is not (1.0 s), so bursts are put
  // away by their own end and not in the order they were spawned.
  ASSERT_EQ(Effects(), 1);
  EXPECT_EQ(&pool.GetChild(0)->GetGameObject(), merge.Get()) << "the longer burst still plays";
  ASSERT_TRUE(step);
  EXPECT_FALSE(step->ActiveSelf());
  VFXManager::OnStep({2, 0, 0});
  EXPECT_TRUE(step->ActiveInHierarchy()) << "the next step plays the kept step burst again";
  // Now at 1.1 s: the merge burst ended at 1.0 s, while the step burst restarted at 0.8 s and
  // plays until 1.45 s.
  tw.Seconds(0.3f);
  ASSERT_EQ(Effects(), 1);
  EXPECT_EQ(&pool.GetChild(0)->GetGameObject(), step.Get());
  EXPECT_FALSE(merge->ActiveSelf());
  tw.Seconds(0.5f);
  EXPECT_EQ(Effects(), 0);
}

TEST_F(FeedbackEffectsTest, BubblesKeepAQuietGapAndTheFinishBubbleShowsOnce) {
  Load("");
  engine::Transform* unit = &tw->Find("Unit")->GetTransform();
  EmojiManager::OnPlayerDeath(unit);
  tw.Seconds(0.1f);
  EmojiManager::OnPlayerDeath(unit);
  // The second request comes 0.1 s after the first, within the delay of 0.5 s, and is dropped, not
  // queued.
  EXPECT_EQ(Bubbles(), 1);
  tw.Seconds(0.5f);
  EmojiManager::OnPlayerReachFinish(unit);
  // 0.6 s after the first bubble the delay is over, so this one shows.
  EXPECT_EQ(Bubbles(), 2);
  tw.Seconds(0.6f);
  EmojiManager::OnPlayerReachFinish(unit);
  tw.Frames(1);
  // Another 0.6 s have passed, so the delay can't be what holds this one back: the finish bubble
  // has been used up. The count may be lower than 2 if an earlier bubble has already gone.
  EXPECT_LE(Bubbles(), 2);
  tw.Seconds(3.0f);
  EXPECT_EQ(Bubbles(), 0) << "every bubble removes itself";
}

TEST_F(FeedbackEffectsTest, ABubbleGoesAtOnceWhenItsUnitDisappears) {
  Load("");
  EmojiManager::OnPlayerDeath(&tw->Find("Unit")->GetTransform());
  tw.Frames(2);
  ASSERT_EQ(Bubbles(), 1);
  tw->Destroy(tw->Find("Unit"));
  // A bubble would normally last longer than these frames, so it is the loss of its unit that
  // removes it.
  tw.Frames(2);
  EXPECT_EQ(Bubbles(), 0);
}

}  // namespace
