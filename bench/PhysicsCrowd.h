#pragma once

// The physics benchmark's running crowd: capsule units (dynamic, rotation frozen, velocity set every
// step) on a long floor with trigger gates, through the engine (EngineCrowd) and through plain Bullet
// with the same bodies (PlainCrowd).

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <memory>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"

namespace bench_crowd {

using namespace engine;

constexpr float kStep = 0.02f;
constexpr float kSpeed = 5.0f;
constexpr float kGateSpacing = 20.0f;
constexpr float kRadius = 0.3f;
constexpr float kHeight = 1.8f;
// Steps a benchmark may take with one crowd: the track is just long enough for them (on a floor box
// of kilometres Bullet loses the precision to keep the capsules on it, and they sink through).
constexpr int kMaxSteps = 400;
constexpr int kTimedSteps = 300;  // for benchmarks that time a fixed number of steps

inline Vec3 UnitStart(int i, int count) {
  int columns = 1;
  while (columns * columns < count) ++columns;
  return {(i % columns - columns * 0.5f) * 0.8f, 0.0f, 5.0f + (i / columns) * 0.8f};
}

inline float CrowdWidth(int count) {
  return UnitStart(count - 1, count).x * -2.0f + 4.0f;
}

inline float TrackLength(int count) {
  return UnitStart(count - 1, count).z + kSpeed * kStep * kMaxSteps + 10.0f;
}

// A unit stands when its feet are on the floor: sunk less than this and not in the air.
inline bool Standing(float feetY) {
  return feetY > -0.05f && feetY < 0.5f;
}

// A unit's body through the engine: a capsule standing on its feet at `at`, rotation frozen.
inline Rigidbody* AddUnitBody(World& world, const char* name, const Vec3& at) {
  GameObject* unit = world.CreateObject(name);
  unit->GetTransform().SetPosition(at);
  auto* capsule = unit->AddComponent<CapsuleCollider>();
  capsule->SetRadius(kRadius);
  capsule->SetHeight(kHeight);
  capsule->SetCenter({0, kHeight * 0.5f, 0});
  auto* rb = unit->AddComponent<Rigidbody>();
  rb->SetFreezeRotation(true);
  return rb;
}

class EngineCrowd {
 public:
  explicit EngineCrowd(int count) {
    const float length = TrackLength(count);
    GameObject* floor = world_.CreateObject("floor");
    floor->GetTransform().SetPosition({0, -0.5f, length * 0.5f});
    floor->AddComponent<BoxCollider>()->SetSize({200, 1, length});
    for (float z = kGateSpacing; z < length; z += kGateSpacing) {
      GameObject* gate = world_.CreateObject("gate");
      gate->GetTransform().SetPosition({0, 1, z});
      auto* box = gate->AddComponent<BoxCollider>();
      box->SetSize({CrowdWidth(count), 2, 1});
      box->SetTrigger(true);
    }
    for (int i = 0; i < count; ++i) units_.push_back(AddUnitBody(world_, "unit", UnitStart(i, count)));
    physics_ = &PhysicsWorld::Of(world_);
  }

  void Step() {
    for (Rigidbody* rb : units_) rb->SetVelocity({0, rb->Velocity().y, kSpeed});
    physics_->FixedStep(world_, kStep);
  }

  size_t Contacts() const { return physics_->ContactCount(); }
  int Standing() const {
    int n = 0;
    for (Rigidbody* rb : units_) n += bench_crowd::Standing(rb->GetTransform().Position().y);
    return n;
  }

 private:
  World world_;
  PhysicsWorld* physics_ = nullptr;
  std::vector<Rigidbody*> units_;
};

class PlainCrowd {
 public:
  explicit PlainCrowd(int count) : world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    const float length = TrackLength(count);
    floorShape_ = std::make_unique<btBoxShape>(btVector3(100, 0.5f, length * 0.5f));
    AddStatic(*floorShape_, btVector3(0, -0.5f, length * 0.5f), false);
    gateShape_ = std::make_unique<btBoxShape>(btVector3(CrowdWidth(count) * 0.5f, 1, 0.5f));
    for (float z = kGateSpacing; z < length; z += kGateSpacing)
      AddStatic(*gateShape_, btVector3(0, 1, z), true);
    unitShape_ = std::make_unique<btCapsuleShape>(kRadius, kHeight - 2 * kRadius);
    btVector3 inertia;
    unitShape_->calculateLocalInertia(1, inertia);
    for (int i = 0; i < count; ++i) {
      const Vec3 p = UnitStart(i, count);
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, unitShape_.get(), inertia);
      info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y + kHeight * 0.5f, p.z));
      auto body = std::make_unique<btRigidBody>(info);
      body->setAngularFactor(0);
      body->setSleepingThresholds(0.05f, 0.05f);  // the engine's
      world_.addRigidBody(body.get());
      units_.push_back(std::move(body));
    }
  }

  ~PlainCrowd() {
    for (auto& b : units_) world_.removeRigidBody(b.get());
    for (auto& o : statics_) world_.removeCollisionObject(o.get());
  }

  void Step() {
    for (auto& b : units_) {
      b->setLinearVelocity(btVector3(0, b->getLinearVelocity().y(), kSpeed));
      b->activate();
    }
    world_.stepSimulation(kStep, 0, kStep);
  }

  int Standing() const {
    int n = 0;
    for (const auto& b : units_)
      n += bench_crowd::Standing(b->getWorldTransform().getOrigin().y() - kHeight * 0.5f);
    return n;
  }

 private:
  void AddStatic(btCollisionShape& shape, const btVector3& at, bool trigger) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(&shape);
    o->getWorldTransform().setOrigin(at);
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                         (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    world_.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    statics_.push_back(std::move(o));
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::unique_ptr<btCollisionShape> floorShape_, gateShape_, unitShape_;
  std::vector<std::unique_ptr<btCollisionObject>> statics_;
  std::vector<std::unique_ptr<btRigidBody>> units_;
};

}  // namespace bench_crowd
