/*
 * Runs particle systems in a small test world and checks emission, lifetime, motion and what
 * reaches the render frame. Settings go in before the object is activated, because playback starts
 * at that moment. Time then advances in frames of 1/60 s, from which the expected counts and
 * positions follow. Drawn position, size and colour are read from the collected render frame, the
 * others from the system itself.
 */
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestWorld.h"

using namespace engine;

namespace {

class ParticleSystemTest : public testing::Test {
 protected:
  // A system configured before it wakes (as data would), so playOnAwake starts the configured one.
  template <class Setup>
  ParticleSystem* Make(Setup setup) {
    GameObject* go = tw->CreateObject("fx");
    // An inactive object keeps the new component from waking until setup has run.
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->startSpeed = 0;
    setup(*ps);
    go->SetActive(true);
    return ps;
  }
  TestWorld tw;
};

struct RateCase {
  float rate;
  float lifetime;
  int frames;
  int alive;  // particles emitted at rate × t that are younger than their lifetime
  // GoogleTest finds this friend through the argument's type and uses it to describe the parameter
  // in its messages.
  friend void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.rate << "/s living " << c.lifetime << " s after " << c.frames << " frames";
  }
};

// TEST_P needs a fixture that is both a test and a source of parameters.
class ParticleRateTest : public ParticleSystemTest, public testing::WithParamInterface<RateCase> {};

TEST_P(ParticleRateTest, EmitsAtItsRateAndParticlesDieAtTheirLifetime) {
  const RateCase c = GetParam();
  auto* ps = Make([&](ParticleSystem& p) {
    p.emissionRate = c.rate;
    p.startLifetime = c.lifetime;
    // Longer than the longest run of 120 frames, or 2 s, so no case reaches the end of a cycle.
    p.duration = 5;
  });
  tw.Frames(c.frames);
  EXPECT_EQ(ps->ParticleCount(), c.alive);
  for (const Particle& p : ps->Particles()) EXPECT_LT(p.age, p.lifetime);
}

INSTANTIATE_TEST_SUITE_P(Rates, ParticleRateTest,
                         testing::Values(RateCase{10, 100, 60, 10},    // one second, nothing died
                                         RateCase{10, 0.55f, 60, 6},   // born at 0.5 .. 1.0 s
                                         RateCase{30, 0.25f, 120, 8},  // born after 1.75 s
                                         RateCase{0, 100, 60, 0}));

TEST_F(ParticleSystemTest, StopEndsEmissionClearRemovesAndPlayRestartsWithTheBurst) {
  auto* ps = Make([](ParticleSystem& p) {
    p.emissionRate = 20;
    p.startLifetime = 100;
    p.burstCount = 3;
  });
  EXPECT_EQ(ps->ParticleCount(), 3) << "the burst comes at once";
  tw.Frames(30);
  // The burst of 3 plus 20 per second over half a second gives 13.
  EXPECT_EQ(ps->ParticleCount(), 13);
  ps->Stop();
  EXPECT_FALSE(ps->IsPlaying());
  tw.Frames(30);
  EXPECT_EQ(ps->ParticleCount(), 13) << "stopped: no new particles, the old ones live on";
  // A stopped system counts as alive while particles remain, which is why the same check turns
  // false after Clear.
  EXPECT_TRUE(ps->IsAlive());
  ps->Clear();
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
  ps->Play();
  EXPECT_TRUE(ps->IsPlaying());
  EXPECT_EQ(ps->ParticleCount(), 3);
  // With true, Stop also removes the living particles.
  ps->Stop(true);
  EXPECT_EQ(ps->ParticleCount(), 0);
  ps->Emit(4);
  EXPECT_EQ(ps->ParticleCount(), 4) << "Emit works while stopped";
}

TEST_F(ParticleSystemTest, PoolCapsTheCountAndAOneShotSystemDestroysItselfWhenDone) {
  auto* ps = Make([](ParticleSystem& p) {
    p.looping = false;
    p.duration = 0.2f;
    p.emissionRate = 0;
    p.burstCount = 50;
    p.maxParticles = 8;
    p.startLifetime = 0.3f;
    p.stopAction = ParticleStopAction::Destroy;
  });
  // The reference turns empty when the object is destroyed. The raw ps pointer gives no such sign
  // and must not be used after the last frames.
  Ref<GameObject> go(&ps->GetGameObject());
  EXPECT_EQ(ps->ParticleCount(), 8);
  tw.Frames(15);  // 0.25 s: the cycle is over, the particles still live
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_EQ(ps->ParticleCount(), 8);
  // 25 frames make about 0.42 s, past the 0.3 s lifetime.
  tw.Frames(10);
  EXPECT_FALSE(go) << "destroyed once its last particle died";
}

TEST_F(ParticleSystemTest, ParticlesFlyAndFallAndWorldSpaceOnesStayBehindTheEmitter) {
  const auto setup = [](bool world) {
    // The flag is captured by value, since the returned lambda runs after the outer one has ended.
    return [world](ParticleSystem& p) {
      p.emissionRate = 0;
      p.burstCount = 1;
      p.startLifetime = 100;
      p.startSpeed = 2;
      p.shape = ParticleShape::Cone;
      // Zero radius and angle leave no random spread, so start point and direction are known
      // exactly.
      p.radius = 0;
      p.angle = 0;  // straight along +z
      p.gravityModifier = 1;
      p.worldSpace = world;
    };
  };
  auto* local = Make(setup(false));
  auto* world = Make(setup(true));
  tw.Frames(30);
  const float t = 30.0f / 60.0f;
  for (auto* ps : {local, world}) {
    ASSERT_EQ(ps->ParticleCount(), 1);
    const Particle& p = ps->Particles()[0];
    // After 0.5 s the speed along z is still 2 and the distance 1; gravity changes only the y
    // velocity.
    EXPECT_NEAR(p.velocity.z, 2.0f, 1e-4f);
    EXPECT_NEAR(p.velocity.y, -ParticleSystem::kGravity * t, 1e-3f);
    EXPECT_NEAR(p.position.z, 2.0f * t, 1e-3f);
  }
  // The emitters move after the last frame, so the drawn positions differ only by how each
  // system's space is treated.
  local->GetTransform().SetPosition({5, 0, 0});
  world->GetTransform().SetPosition({5, 0, 0});
  const RenderFrame& frame = RenderSystem::Of(tw.world()).Collect(tw.world());
  // The frame lists the systems in order of creation: index 0 is local, index 1 world-space.
  ASSERT_EQ(frame.particles.size(), 2u);
  EXPECT_NEAR(frame.particles[0].position.x, 5.0f, 1e-4f) << "local particles move with their emitter";
  EXPECT_NEAR(frame.particles[1].position.x, 0.0f, 1e-4f) << "world-space particles stay where they were";
}

TEST_F(ParticleSystemTest, DrawnSizeAndColourFollowTheParticlesAge) {
  const auto setup = [](bool overLifetime) {
    return [overLifetime](ParticleSystem& p) {
      p.emissionRate = 0;
      p.burstCount = 1;
      p.startLifetime = 2;
      p.startSize = 2;
      p.endSize = 0.5f;
      p.startColor = Color{1, 0, 0, 1};
      p.endColor = Color{0, 0, 1, 0};
      p.colorOverLifetime = overLifetime;
    };
  };
  Make(setup(true));
  Make(setup(false));
  tw.Frames(60);  // one second: half the particles' life
  const RenderFrame& frame = RenderSystem::Of(tw.world()).Collect(tw.world());
  ASSERT_EQ(frame.particles.size(), 2u);
  // The end size is a factor on the start size: halfway between 1 and 0.5 it is 0.75, giving 1.5.
  // Taken as an absolute size it would give 1.25.
  for (const auto& p : frame.particles) EXPECT_NEAR(p.size, 2.0f * 0.75f, 1e-3f);
  // Halfway from opaque red to clear blue, red, blue and alpha all stand at 0.5.
  EXPECT_NEAR(frame.particles[0].color.r, 0.5f, 1e-3f);
  EXPECT_NEAR(frame.particles[0].color.b, 0.5f, 1e-3f);
  EXPECT_NEAR(frame.particles[0].color.a, 0.5f, 1e-3f);
  EXPECT_EQ(frame.particles[1].color.r, 1.0f) << "without colour over lifetime the start colour stays";
  EXPECT_EQ(frame.particles[1].color.a, 1.0f);
}

}  // namespace
