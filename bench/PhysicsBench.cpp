// One physics step of a running crowd: capsule units (dynamic, rotation frozen, velocity set every
// step) on a long floor with trigger gates, through the engine and through plain Bullet with the same
// bodies. BM_PhysicsStepRatio steps both side by side and reports ours / plain as "ratio".
#include <benchmark/benchmark.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/PhysicsCrowd.h"
#include "bench/SideBySide.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Rope.h"
#include "engine/scene/World.h"

namespace {

using namespace engine;
using namespace bench_crowd;

void BM_PhysicsStepEngine(benchmark::State& state) {
  EngineCrowd crowd(static_cast<int>(state.range(0)));
  for (int i = 0; i < 10; ++i) crowd.Step();
  for (auto _ : state) crowd.Step();
  state.counters["units"] = static_cast<double>(state.range(0));
  state.counters["contacts"] = static_cast<double>(crowd.Contacts());
  state.counters["standing"] = crowd.Standing();
}
// A fixed number of steps: the track is as long as they need.
BENCHMARK(BM_PhysicsStepEngine)
    ->Arg(100)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(kTimedSteps)
    ->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepPlainBullet(benchmark::State& state) {
  PlainCrowd crowd(static_cast<int>(state.range(0)));
  for (int i = 0; i < 10; ++i) crowd.Step();
  for (auto _ : state) crowd.Step();
  state.counters["units"] = static_cast<double>(state.range(0));
  state.counters["standing"] = crowd.Standing();
}
BENCHMARK(BM_PhysicsStepPlainBullet)
    ->Arg(100)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(kTimedSteps)
    ->Unit(benchmark::kMicrosecond);

// Both in one loop, timed apart; the iteration time is ours.
void BM_PhysicsStepRatio(benchmark::State& state) {
  EngineCrowd ours(static_cast<int>(state.range(0)));
  PlainCrowd plain(static_cast<int>(state.range(0)));
  for (int i = 0; i < 10; ++i) {
    ours.Step();
    plain.Step();
  }
  TimeSideBySide(
      state, [&] { ours.Step(); }, [&] { plain.Step(); });
  state.counters["standing"] = ours.Standing();
  state.counters["plain_standing"] = plain.Standing();
}
BENCHMARK(BM_PhysicsStepRatio)
    ->Arg(100)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(kTimedSteps)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A slingshot level's physics step: the band (a rope of 13 points through the pulled pocket) and
// `count` capsules, half of them walkers and half enemies walking towards each other on a field.
Vec3 SlingUnitStart(int i) {
  const bool enemy = i % 2 == 1;
  return {(i / 2 % 10 - 5) * 1.5f, 0, enemy ? 30.0f + i / 20 : 8.0f + i / 20};
}
float PocketZ(int frame) {
  return -1.5f * std::abs(std::sin(frame * 0.05f));
}

class EngineSlingshot {
 public:
  explicit EngineSlingshot(int count) {
    GameObject* floor = world_.CreateObject("floor");
    floor->GetTransform().SetPosition({0, -0.5f, 20});
    floor->AddComponent<BoxCollider>()->SetSize({40, 1, 60});
    const Vec3 at[3] = {{-1, 1.3f, 0}, {0, 1.3f, 0}, {1, 1.3f, 0}};
    for (int i = 0; i < 3; ++i) {
      ends_[i] = &world_.CreateObject("post")->GetTransform();
      ends_[i]->SetPosition(at[i]);
    }
    auto* rope = world_.CreateObject("band")->AddComponent<Rope>();
    rope->attachments = {ends_[0], ends_[1], ends_[2]};
    rope->segments = 6;
    rope->Rebuild();
    for (int i = 0; i < count; ++i)
      bodies_.push_back(AddUnitBody(world_, i % 2 ? "enemy" : "walker", SlingUnitStart(i)));
  }
  void Step() {
    ends_[1]->SetPosition({0, 1.3f, PocketZ(frame_++)});
    for (size_t i = 0; i < bodies_.size(); ++i)
      bodies_[i]->SetVelocity({0, bodies_[i]->Velocity().y, i % 2 ? -2.0f : 2.0f});
    world_.Step(kStep);
  }

 private:
  World world_;
  Transform* ends_[3] = {};
  std::vector<Rigidbody*> bodies_;
  int frame_ = 0;
};

// The same in plain Bullet: the capsules in a rigid world, the band a rope of 13 nodes pinned at both
// ends and the pocket in a soft-body world of its own, the pocket's node moved by velocity.
class PlainSlingshot {
 public:
  explicit PlainSlingshot(int count) : world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    floorShape_ = std::make_unique<btBoxShape>(btVector3(20, 0.5f, 30));
    floor_ = std::make_unique<btCollisionObject>();
    floor_->setCollisionShape(floorShape_.get());
    floor_->getWorldTransform().setOrigin(btVector3(0, -0.5f, 20));
    floor_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world_.addCollisionObject(floor_.get(), btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    unitShape_ = std::make_unique<btCapsuleShape>(kRadius, kHeight - 2 * kRadius);
    btVector3 inertia;
    unitShape_->calculateLocalInertia(1, inertia);
    for (int i = 0; i < count; ++i) {
      const Vec3 p = SlingUnitStart(i);
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, unitShape_.get(), inertia);
      info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y + kHeight * 0.5f, p.z));
      auto body = std::make_unique<btRigidBody>(info);
      body->setAngularFactor(0);
      world_.addRigidBody(body.get());
      units_.push_back(std::move(body));
    }
    softWorld_.setGravity(btVector3(0, -9.81f, 0));
    info_.m_broadphase = &softBroadphase_;
    info_.m_dispatcher = &softDispatcher_;
    info_.m_gravity = softWorld_.getGravity();
    info_.air_density = 0;
    info_.m_sparsesdf.Initialize();
    band_ = btSoftBodyHelpers::CreateRope(info_, btVector3(-1, 1.3f, 0), btVector3(1, 1.3f, 0), 11, 0);
    for (int i = 0; i < band_->m_nodes.size(); ++i) band_->setMass(i, 0.05f);
    band_->setMass(0, 0);
    band_->setMass(6, 0);
    band_->setMass(12, 0);
    band_->m_cfg.collisions = 0;
    band_->updateConstants();
    softWorld_.addSoftBody(band_);
  }
  ~PlainSlingshot() {
    softWorld_.removeSoftBody(band_);
    delete band_;
    for (auto& b : units_) world_.removeRigidBody(b.get());
    world_.removeCollisionObject(floor_.get());
  }
  void Step() {
    btSoftBody::Node& pocket = band_->m_nodes[6];
    pocket.m_v = (btVector3(0, 1.3f, PocketZ(frame_++)) - pocket.m_x) / kStep;
    for (size_t i = 0; i < units_.size(); ++i) {
      btRigidBody& b = *units_[i];
      b.setLinearVelocity(btVector3(0, b.getLinearVelocity().y(), i % 2 ? -2.0f : 2.0f));
      b.activate();
    }
    world_.stepSimulation(kStep, 0, kStep);
    softWorld_.stepSimulation(kStep, 0);
  }

 private:
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btSoftBodyRigidBodyCollisionConfiguration softConfig_;
  btCollisionDispatcher softDispatcher_{&softConfig_};
  btDbvtBroadphase softBroadphase_;
  btSequentialImpulseConstraintSolver softSolver_;
  btSoftRigidDynamicsWorld softWorld_{&softDispatcher_, &softBroadphase_, &softSolver_, &softConfig_};
  btSoftBodyWorldInfo info_;
  btSoftBody* band_ = nullptr;
  std::unique_ptr<btCollisionShape> floorShape_, unitShape_;
  std::unique_ptr<btCollisionObject> floor_;
  std::vector<std::unique_ptr<btRigidBody>> units_;
  int frame_ = 0;
};

void BM_PhysicsStepSlingshot(benchmark::State& state) {
  EngineSlingshot scene(static_cast<int>(state.range(0)));
  for (auto _ : state) scene.Step();
}
BENCHMARK(BM_PhysicsStepSlingshot)->Arg(50)->Unit(benchmark::kMicrosecond);

// The slingshot scene through the engine (a whole frame: the band follows its ends) over plain Bullet's
// step of the same bodies and band, timed apart in one loop: "ratio" is ours / plain.
void BM_PhysicsStepSlingshotRatio(benchmark::State& state) {
  EngineSlingshot ours(static_cast<int>(state.range(0)));
  PlainSlingshot plain(static_cast<int>(state.range(0)));
  TimeSideBySide(
      state, [&] { ours.Step(); }, [&] { plain.Step(); });
}
BENCHMARK(BM_PhysicsStepSlingshotRatio)->Arg(50)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
