/*
 * Tests tweens, sequences and the manager that advances them, with time moved by explicit Update
 * calls that take a scaled and an unscaled step. Most tests start a tween from a value or a
 * transform, step to a chosen moment and compare with a number worked out by hand. Others check
 * which callbacks run and how often when tweens are completed, killed, or lose their target. Tween
 * handles remain usable after the tween has ended, and IsActive then reports false.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

// A float that tweens read and write.
struct Value {
  float v = 0;
  // Both lambdas hold this, so the Value must stay in place for as long as the tween may run. The
  // linear ease keeps expected numbers proportional to time.
  Tween To(TweenManager& m, float to, float duration) {
    return m.AnimateFloat([this] { return v; }, [this](float x) { v = x; }, to, duration)
        .SetEase(Ease::Linear);
  }
};

// Moves scaled and unscaled time together. The callers use steps of 0.25 or 0.125, which floats
// hold exactly, so the summed time lands right on loop and part boundaries.
void Steps(TweenManager& m, int steps, float dt) {
  for (int i = 0; i < steps; ++i) m.Update(dt, dt);
}

TEST(TweenTest, MoveFollowsItsEase) {
  World world;
  Transform& t = world.CreateObject("mover")->GetTransform();
  TweenManager& m = world.Tweens();
  Tween tw = m.Move(t, {8, 0, -4}, 1.0f).SetEase(Ease::OutQuad);
  for (int i = 1; i <= 4; ++i) {
    m.Update(0.25f, 0.25f);
    // At the first step OutQuad gives 0.4375, so x is 3.5 and z is -1.75.
    const float k = Evaluate(Ease::OutQuad, 0.25f * i);
    EXPECT_NEAR(t.Position().x, 8 * k, 1e-4f) << "t = " << 0.25f * i;
    EXPECT_NEAR(t.Position().z, -4 * k, 1e-4f);
  }
  // Exact on purpose: the last update has to land on the target itself, not merely close to it.
  EXPECT_EQ(t.Position(), Vec3(8, 0, -4));
  EXPECT_FALSE(tw.IsActive());
  EXPECT_EQ(m.ActiveCount(), 0);
}

TEST(TweenTest, DelayWaitsAndTakesTheStartValueWhenItStarts) {
  TweenManager m;
  Value x;
  int starts = 0;
  x.To(m, 10, 1).SetDelay(0.5f).OnStart([&] { ++starts; });
  m.Update(0.25f, 0.25f);
  EXPECT_EQ(x.v, 0);
  x.v = 6;  // changed during the wait: the tween starts from here
  // This uses up the 0.5 s delay with no time left over. The tween starts and reads 6 as its start
  // value, but has not moved yet.
  m.Update(0.25f, 0.25f);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(x.v, 6);
  // Halfway from 6 to 10.
  m.Update(0.5f, 0.5f);
  EXPECT_NEAR(x.v, 8, 1e-5f);
  m.Update(0.5f, 0.5f);
  EXPECT_EQ(x.v, 10);
  EXPECT_EQ(starts, 1);
}

// Restart ends its last round on 1 instead of jumping back to 0. Yoyo at 1.25 is a quarter into
// the backward round, which gives 0.75. Incremental starts each round where the last one ended, so
// 1.5 s gives 1.5, and with three loops it stops at 3 even after 5 s. A loop count of -1 runs
// without end.
TEST(TweenTest, LoopTypes) {
  struct Row {
    LoopType type;
    int loops;
    float time;
    float expected;
  };
  // 0 -> 1 in 1 s, linear
  const Row rows[] = {
      {LoopType::Restart, 3, 1.25f, 0.25f},   {LoopType::Restart, 3, 3.0f, 1.0f},
      {LoopType::Yoyo, 2, 0.5f, 0.5f},        {LoopType::Yoyo, 2, 1.25f, 0.75f},
      {LoopType::Yoyo, 3, 2.25f, 0.25f},      {LoopType::Yoyo, 2, 2.0f, 0.0f},
      {LoopType::Incremental, 3, 1.5f, 1.5f}, {LoopType::Incremental, 3, 2.75f, 2.75f},
      {LoopType::Incremental, 3, 5.0f, 3.0f}, {LoopType::Incremental, -1, 7.5f, 7.5f},
  };
  for (const Row& r : rows) {
    TweenManager m;
    Value x;
    int steps = 0;
    x.To(m, 1, 1).SetLoops(r.loops, r.type).OnStepComplete([&] { ++steps; });
    Steps(m, static_cast<int>(r.time / 0.25f), 0.25f);
    EXPECT_NEAR(x.v, r.expected, 1e-5f) << "type " << static_cast<int>(r.type) << " t " << r.time;
    // Truncation counts the finished rounds, and the cap covers times past the end: 5.0 s with 3
    // loops gives 3 step callbacks, the last round included.
    const int loopsDone = static_cast<int>(r.time);
    EXPECT_EQ(steps, r.loops < 0 ? loopsDone : std::min(loopsDone, r.loops));
  }
}

TEST(TweenTest, RotateBeyond360MakesFullTurns) {
  World world;
  TweenManager& m = world.Tweens();
  Transform& spin = world.CreateObject("spin")->GetTransform();
  Transform& shortest = world.CreateObject("shortest")->GetTransform();
  m.RotateLocal(spin, {0, 720, 0}, 1.0f, RotateMode::Beyond360).SetEase(Ease::Linear);
  m.RotateLocal(shortest, {0, 720, 0}, 1.0f, RotateMode::Shortest).SetEase(Ease::Linear);
  // sum up the turn frame by frame
  float spun = 0, direct = 0, lastSpin = 0, lastDirect = 0;
  // The spinning object turns 720 / 60 = 12 degrees a frame, small enough for the signed
  // difference between frames to be clear. Comparing just the first and last angle would show no
  // turn at all.
  for (int i = 0; i < 60; ++i) {
    m.Update(1.0f / 60, 1.0f / 60);
    const float a = spin.LocalEulerAngles().y, b = shortest.LocalEulerAngles().y;
    spun += math::DeltaAngle(lastSpin, a);
    direct += math::DeltaAngle(lastDirect, b);
    lastSpin = a;
    lastDirect = b;
  }
  EXPECT_NEAR(spun, 720, 0.1f);
  EXPECT_NEAR(direct, 0, 0.1f);  // 720 degrees is where it started
  EXPECT_EQ(m.ActiveCount(), 0);
}

TEST(TweenTest, AdditiveRotationWithIncrementalLoopsKeepsTurning) {
  World world;
  TweenManager& m = world.Tweens();
  Transform& t = world.CreateObject("wheel")->GetTransform();
  t.SetLocalEulerAngles({0, 30, 0});
  m.RotateLocal(t, {0, 90, 0}, 1.0f, RotateMode::LocalAdditive)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Incremental);
  float turned = 0, last = 30;
  // 150 frames of 1/60 s make 2.5 s, which is two and a half rounds.
  for (int i = 0; i < 150; ++i) {
    m.Update(1.0f / 60, 1.0f / 60);
    turned += math::DeltaAngle(last, t.LocalEulerAngles().y);
    last = t.LocalEulerAngles().y;
    // something else turns it too: the tween adds on top
    if (i == 30) {
      t.SetLocalEulerAngles(t.LocalEulerAngles() + Vec3(0, 10, 0));
      // Shifts the reference by the same 10 degrees so that turned counts the tween's own share
      // and not the outside push.
      last += 10;
    }
  }
  EXPECT_NEAR(turned, 225, 0.1f);  // 2.5 loops of 90
  EXPECT_NEAR(math::DeltaAngle(t.LocalEulerAngles().y, 30 + 10 + 225), 0, 0.1f);
  EXPECT_EQ(m.ActiveCount(), 1);
}

TEST(TweenTest, RelativeAndFrom) {
  World world;
  TweenManager& m = world.Tweens();
  Transform& t = world.CreateObject("a")->GetTransform();
  t.SetPosition({3, 0, 0});
  // Relative makes (1, 2, 0) an offset from (3, 0, 0), so the end is (4, 2, 0) and the halfway
  // point (3.5, 1, 0).
  m.Move(t, {1, 2, 0}, 1.0f).SetRelative().SetEase(Ease::Linear);
  Steps(m, 2, 0.25f);
  EXPECT_NEAR(glm::distance(t.Position(), Vec3(3.5f, 1, 0)), 0, 1e-5f);
  Steps(m, 2, 0.25f);
  EXPECT_EQ(t.Position(), Vec3(4, 2, 0));

  Transform& s = world.CreateObject("b")->GetTransform();
  m.Scale(s, 2.0f, 1.0f).From(Vec3(0)).SetEase(Ease::Linear).SetDelay(1);
  EXPECT_EQ(s.LocalScale(), Vec3(0));  // taken at once, before the delay
  // 1.5 s in all: one second of delay and then half of the way from 0 to 2.
  Steps(m, 6, 0.25f);
  EXPECT_NEAR(s.LocalScale().x, 1, 1e-5f);
}

// The height is the straight climb to 1 plus one parabola per jump that peaks at 2. For one jump
// at 0.25 the arc adds 4 * 2 * 0.25 * 0.75 = 1.5. With two jumps, 0.25 is the top of the first arc
// and 0.5 is the landing between them, where the arc adds nothing.
TEST(TweenTest, JumpArc) {
  struct Row {
    int jumps;
    float time;
    Vec3 expected;
  };
  // from the origin to (4, 1, 8), power 2, 1 s, linear
  const Row rows[] = {
      {1, 0.5f, {2, 0.5f + 2, 4}},   {1, 0.25f, {1, 0.25f + 1.5f, 2}}, {1, 1.0f, {4, 1, 8}},
      {2, 0.25f, {1, 0.25f + 2, 2}}, {2, 0.5f, {2, 0.5f, 4}},          {2, 1.0f, {4, 1, 8}},
  };
  for (const Row& r : rows) {
    World world;
    Transform& t = world.CreateObject("jumper")->GetTransform();
    world.Tweens().Jump(t, {4, 1, 8}, 2.0f, r.jumps, 1.0f).SetEase(Ease::Linear);
    Steps(world.Tweens(), static_cast<int>(r.time / 0.125f), 0.125f);
    EXPECT_LT(glm::distance(t.Position(), r.expected), 1e-4f)
        << r.jumps << " jumps at " << r.time << ": " << t.Position().x << " " << t.Position().y << " "
        << t.Position().z;
  }
}

TEST(TweenTest, SequenceTiming) {
  TweenManager m;
  std::vector<std::string> log;
  float clock = 0;
  Value a, b, c, d;
  // Builds a callback that logs its label with the clock at the time of the call, cut to five
  // characters such as "0.500". The clock is captured by reference, so it must be moved before
  // Update for the times to be right.
  auto mark = [&](const char* what) {
    return
        [&log, &clock, what] { log.push_back(std::string(what) + "@" + std::to_string(clock).substr(0, 5)); };
  };
  // Before the prepend, a runs 0 to 1, b 0 to 0.5 and c 0.25 to 0.5. The callback sits at 1.5
  // after the interval, and d runs 1.5 to 2. The prepended interval then moves all of it half a
  // second later, which makes 2.5 s.
  TweenSequence seq = m.Sequence();
  seq.Append(a.To(m, 1, 1).OnStart(mark("a+")).OnComplete(mark("a-")))
      .Join(b.To(m, 1, 0.5f).OnComplete(mark("b-")))
      .AppendInterval(0.5f)
      .AppendCallback(mark("cb"))
      .Insert(0.25f, c.To(m, 1, 0.25f).OnStart(mark("c+")).OnComplete(mark("c-")))
      .Append(d.To(m, 1, 0.5f).OnStart(mark("d+")))
      .PrependInterval(0.5f)
      .OnComplete(mark("seq-"));
  EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
  EXPECT_EQ(m.ActiveCount(), 1);  // the parts do not run on their own
  while (seq.IsActive()) {
    clock += 0.125f;
    m.Update(0.125f, 0.125f);
    // Comparing floats for equality works because the clock grows in steps of 0.125. At 2.25 d is
    // halfway through its half second.
    if (clock == 2.25f) {
      EXPECT_NEAR(d.v, 0.5f, 1e-5f);
    }
  }
  // The order of entries with the same time is part of the test: b ends before c at 1.000, and the
  // callback runs before d starts at 2.000.
  const std::vector<std::string> expected = {"a+@0.500", "c+@0.750", "b-@1.000", "c-@1.000",
                                             "a-@1.500", "cb@2.000", "d+@2.000", "seq-@2.500"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(a.v, 1);
  EXPECT_EQ(d.v, 1);
}

// One round lasts 2 s. Yoyo at 2.5 s is half a second into the way back, which is timeline
// position 1.5 and x = 2. The callback runs on the way forward and not on the way back, so yoyo
// stays at one call where restart reaches two.
TEST(TweenTest, SequenceLoops) {
  struct Row {
    LoopType type;
    float time;
    float expected;
    int callbacks;
  };
  // x: 0 -> 1 in 1 s, then 1 -> 3 in 1 s; a callback at the end; 2 loops
  const Row rows[] = {
      {LoopType::Restart, 1.5f, 2.0f, 0}, {LoopType::Restart, 2.5f, 0.5f, 1},
      {LoopType::Restart, 4.0f, 3.0f, 2}, {LoopType::Yoyo, 2.5f, 2.0f, 1},
      {LoopType::Yoyo, 3.5f, 0.5f, 1},    {LoopType::Yoyo, 4.0f, 0.0f, 1},
  };
  // the same timeline directly in the looping sequence, and nested one level down
  for (const bool nested : {false, true}) {
    for (const Row& r : rows) {
      TweenManager m;
      Value x;
      int calls = 0;
      TweenSequence parts = m.Sequence();
      parts.Append(x.To(m, 1, 1)).Append(x.To(m, 3, 1)).AppendCallback([&] { ++calls; });
      TweenSequence seq = parts;
      // The loops are set on the outer sequence here, so the inner one must be replayed and run
      // backwards by its parent with the same results.
      if (nested) {
        seq = m.Sequence();
        seq.Append(parts);
      }
      seq.SetLoops(2, r.type);
      Steps(m, static_cast<int>(r.time / 0.25f), 0.25f);
      SCOPED_TRACE(testing::Message()
                   << (nested ? "nested " : "") << "type " << static_cast<int>(r.type) << " t " << r.time);
      EXPECT_NEAR(x.v, r.expected, 1e-5f);
      EXPECT_EQ(calls, r.callbacks);
      EXPECT_EQ(seq.IsActive(), r.time < 4.0f);
    }
  }
}

TEST(TweenTest, DelayedCall) {
  TweenManager m;
  int scaled = 0, unscaled = 0;
  m.DelayedCall(0.5f, [&] { ++scaled; });
  // The last argument selects unscaled time, so this call comes due after the two 0.3 s steps
  // below although scaled time stands still.
  m.DelayedCall(
      0.5f, [&] { ++unscaled; }, true);
  m.Update(0.0f, 0.3f);  // the game is paused: only real time moves
  m.Update(0.0f, 0.3f);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(unscaled, 1);
  Steps(m, 4, 0.25f);
  EXPECT_EQ(scaled, 1);
  EXPECT_EQ(unscaled, 1);
  EXPECT_EQ(m.ActiveCount(), 0);
}

TEST(TweenTest, KillByTargetAndKillAll) {
  World world;
  TweenManager& m = world.Tweens();
  GameObject* a = world.CreateObject("a");
  GameObject* b = world.CreateObject("b");
  Value fa, fb;
  int killed = 0, completed = 0;
  m.Move(a->GetTransform(), {1, 0, 0}, 1).OnKill([&] { ++killed; }).OnComplete([&] { ++completed; });
  // A float tween has no object of its own; SetTarget ties it to a so that Kill(a) finds it.
  fa.To(m, 1, 1).SetTarget(a).OnKill([&] { ++killed; });
  TweenSequence seq = m.Sequence();
  seq.Append(m.Scale(a->GetTransform(), 2.0f, 1).SetEase(Ease::Linear)).Append(fb.To(m, 1, 1));
  Tween tb = m.Move(b->GetTransform(), {1, 0, 0}, 5);
  m.Update(0.1f, 0.1f);
  EXPECT_TRUE(m.IsTweening(a));
  EXPECT_TRUE(m.IsTweening(&a->GetTransform()));

  EXPECT_EQ(m.Kill(a), 3);  // the move, the float and the scale inside the sequence
  // Three tweens were killed but just two have an OnKill callback: the scale inside the sequence
  // has none.
  EXPECT_EQ(killed, 2);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(m.IsTweening(a));
  EXPECT_TRUE(seq.IsActive());  // the rest of the sequence goes on
  EXPECT_TRUE(tb.IsActive());
  m.Update(1.0f, 1.0f);
  // The scale went linearly from 1 towards 2 for 0.1 s before the kill.
  EXPECT_NEAR(a->GetTransform().LocalScale().x, 1.1f, 1e-5f);  // left where it was killed
  EXPECT_GT(fb.v, 0);

  // The sequence counts as one, together with the move of b; the float inside the sequence is not
  // counted on its own.
  EXPECT_EQ(m.KillAll(), 2);
  EXPECT_EQ(m.ActiveCount(), 0);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_FALSE(tb.IsActive());
}

TEST(TweenTest, DestroyedTargetEndsQuietly) {
  World world;
  TweenManager& m = world.Tweens();
  GameObject* go = world.CreateObject("doomed");
  GameObject* keep = world.CreateObject("kept");
  int calls = 0;
  auto count = [&] { ++calls; };
  Tween move = m.Move(go->GetTransform(), {5, 0, 0}, 1).OnUpdate(count).OnComplete(count).OnKill(count);
  Value x, y;
  Tween value = x.To(m, 1, 1).SetTarget(go).OnUpdate(count).OnKill(count);
  TweenSequence seq = m.Sequence();
  seq.Append(y.To(m, 1, 1).SetTarget(go).OnKill(count)).Join(m.Move(keep->GetTransform(), {2, 0, 0}, 1));
  m.Update(0.25f, 0.25f);
  // Taken while the target still exists, so that calls made by normal updates do not hide calls
  // caused by the destruction.
  const int before = calls;

  world.Destroy(go);
  world.Step(0.0f);  // destruction happens at the end of the frame
  m.Update(0.25f, 0.25f);
  // No callback runs for tweens whose target is gone, not even OnKill, for single tweens and for
  // the part inside the sequence alike.
  EXPECT_EQ(calls, before);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(value.IsActive());
  EXPECT_TRUE(seq.IsActive());
  // The sequence outlives its lost part and carries the kept object to its end.
  m.Update(1.0f, 1.0f);
  EXPECT_EQ(calls, before);
  EXPECT_EQ(keep->GetTransform().Position().x, 2);
  EXPECT_EQ(m.ActiveCount(), 0);
}

TEST(TweenTest, CompleteJumpsToTheEndAndFiresOnce) {
  TweenManager m;
  Value x, y;
  int completes = 0, kills = 0;
  Tween tw = x.To(m, 4, 2).SetDelay(1).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  m.Update(0.5f, 0.5f);
  // The tween is still in its 1 s delay here, yet completing it sets the end value at once.
  tw.Complete();
  EXPECT_EQ(x.v, 4);
  // The tween has ended, so this and the next two calls change nothing. OnKill has already run as
  // part of completing, once like OnComplete.
  tw.Complete();
  tw.Kill(true);
  m.Update(5, 5);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(kills, 1);

  // an endless yoyo completes at the end of its current round
  Tween endless = y.To(m, 1, 1).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completes; });
  Steps(m, 5, 0.25f);  // 0.25 into the second (backward) round
  // The second round runs back from 1 to 0, so completing it ends on 0 and not on the target
  // value.
  endless.Kill(true);
  EXPECT_EQ(y.v, 0);
  EXPECT_EQ(completes, 2);

  // killing without completing leaves the value where it is and skips OnComplete
  Value z;
  Tween plain = z.To(m, 1, 1).OnComplete([&] { ++completes; });
  m.Update(0.5f, 0.5f);
  plain.Kill();
  m.Update(1, 1);
  EXPECT_EQ(z.v, 0.5f);
  EXPECT_EQ(completes, 2);
}

TEST(TweenTest, CallbacksMayKillAndCreateTweens) {
  TweenManager m;
  Value a, b, c, d;
  Tween other = b.To(m, 1, 10);
  Tween late;
  int lateCompletes = 0;
  // KillAll runs from inside the update of the tween that calls it. The new tween is made after it
  // and therefore survives.
  a.To(m, 1, 0.5f).OnComplete([&] {
    other.Kill();
    m.KillAll();
    late = c.To(m, 1, 0.5f).OnComplete([&] { ++lateCompletes; });
  });
  // a tween that kills itself from its own update
  Tween self;
  // The lambda reads self when it runs, not when it is made. The handle is assigned before the
  // first Update, so it is valid by then.
  self = d.To(m, 1, 1).OnUpdate([&] { self.Kill(true); });
  m.Update(0.25f, 0.25f);
  EXPECT_EQ(d.v, 1);
  EXPECT_FALSE(self.IsActive());
  // Half a second has passed now, so a completes and its callback runs in this update.
  m.Update(0.25f, 0.25f);
  EXPECT_FALSE(other.IsActive());
  ASSERT_TRUE(late.IsActive());
  EXPECT_EQ(c.v, 0);  // made during the update: moves from the next one
  Steps(m, 2, 0.25f);
  EXPECT_EQ(c.v, 1);
  EXPECT_EQ(lateCompletes, 1);
  EXPECT_EQ(m.ActiveCount(), 0);
}

TEST(TweenTest, PauseUnscaledCurveEaseAndCounts) {
  TweenManager m;
  Value x, y;
  Tween paused = x.To(m, 1, 1);
  Tween real = y.To(m, 1, 1).SetUnscaledTime().SetEase(AnimationCurve::EaseInOut(0, 0, 1, 1));
  paused.Pause();
  // A paused tween still counts as active but not as playing.
  EXPECT_EQ(m.ActiveCount(), 2);
  EXPECT_EQ(m.PlayingCount(), 1);
  EXPECT_FALSE(paused.IsPlaying());
  EXPECT_TRUE(real.IsPlaying());
  m.Update(0.0f, 0.25f);
  EXPECT_EQ(x.v, 0);
  // The curve is flat at both ends: 3 * 0.25^2 - 2 * 0.25^3 = 0.15625. At 0.75 it gives the
  // mirrored value 0.84375, which is checked below.
  EXPECT_NEAR(y.v, 0.15625f, 1e-5f);  // the curve's value at 0.25
  paused.Play();
  m.Update(0.5f, 0.5f);
  EXPECT_NEAR(x.v, 0.5f, 1e-5f);
  EXPECT_NEAR(y.v, 0.84375f, 1e-5f);
}

}  // namespace
}  // namespace engine
