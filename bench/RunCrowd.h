#pragma once

// The simulator benchmark's run: the first level with a crowd of running units (RunningCrowd), and
// plain Bullet stepping the same bodies on the same ground (PlainRun, built from the running crowd's
// world: the level's solid and trigger shapes that the units meet, each unit's capsule where the unit
// stands, with the engine's body settings).

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/Cli.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/SettingsCommitSystem.h"
#include "engine/platform/StoredSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"
#include "game/combat/CharacterBase.h"
#include "game/combat/CharacterManager.h"
#include "game/flow/GameController.h"

namespace bench_run {

// Frames timed by the ratio benchmarks (after the warm-up), the same for every run and size.
constexpr int kRatioFrames = 100;
constexpr int kWarmUpFrames = 60;
// Frames a benchmark may step after the crowd was built; the track is made just long enough for
// them (a track as long as the real levels': a floor box of kilometres loses Bullet the precision
// to keep capsules on it, and they sink through).
constexpr int kRunFrames = kWarmUpFrames + 3 * kRatioFrames;
constexpr int kSettleFrames = 60;
constexpr float kTrackStart = -14.0f;  // where the level's track begins
constexpr float kTrackSpare = 10.0f;   // track left in front of the crowd after the last frame

// A unit stands when its feet are on the floor: sunk less than this and not in the air.
inline bool Standing(float feetY) {
  return feetY > -0.05f && feetY < 0.5f;
}

// The first level with `count` units running: the starting unit and count - 1 more put into the crowd
// in rows of seven across the track, on a track long enough that nobody reaches its end within
// kRunFrames frames.
class RunningCrowd {
 public:
  explicit RunningCrowd(int count) : settings_(engine::StoredSettings::OpenInMemory()) {
    settings_->SetInt("IsShowTerms", 1);
    world_ = std::make_unique<engine::World>(engine::WorldConfig{app::AssetsDir(), 1});
    world_->SetSettings(settings_.get());
    world_->AddSystem<engine::SettingsCommitSystem>(*settings_);
    engine::RenderSystem::Of(*world_).SetEnabled(false);
    ok_ = world_->Scenes().LoadScene("Level 1");
    if (!ok_) return;
    CharacterManager* crowd = CharacterManager::Instance();
    ok_ = crowd != nullptr;
    if (!ok_) return;
    const float front = 2.0f + 0.7f * static_cast<float>(std::max(count - 2, 0) / 7);
    const float run = crowd->maxSpeed * world_->GetTime().fixedDeltaTime *
                      static_cast<float>(1 + kSettleFrames + kRunFrames);
    const float end = front + run + kTrackSpare;
    if (engine::GameObject* track = world_->Find("Level/Track"))
      track->GetTransform().SetLocalScale({1, 1, end - kTrackStart});
    if (engine::GameObject* finish = world_->Find("Level/Finish")) finish->SetActive(false);
    // the castle (its gate wall spans the track) stands beyond the end, out of the crowd's way
    if (engine::GameObject* castle = world_->Find("Level/Castle"))
      castle->GetTransform().SetPosition({0, 0, end + 10.0f});
    Frame();  // the new player's run starts
    for (CharacterBase* unit : world_->FindObjectsOfType<CharacterBase>())
      if (unit->CharacterState() == CharacterState::WaitActivate) world_->Destroy(&unit->GetGameObject());
    const engine::Template* unitTemplate = crowd->unitTemplate.Get();
    ok_ = unitTemplate != nullptr;
    for (int i = 1; ok_ && i < count; ++i) {
      const engine::Vec3 at{-2.1f + 0.7f * static_cast<float>((i - 1) % 7), 0.0f,
                            2.0f + 0.7f * static_cast<float>((i - 1) / 7)};
      engine::GameObject* go =
          world_->Instantiate(*unitTemplate, at, engine::Quat(1, 0, 0, 0), crowd->playersPool.Get());
      CharacterBase* unit = go ? go->GetComponent<CharacterBase>() : nullptr;
      if (!unit) {
        ok_ = false;
        break;
      }
      unit->SetNewTier(0, 0);
      unit->SetCharacterState(CharacterState::Run);
      crowd->playersInGame.emplace_back(unit);
    }
    for (int i = 0; i < kSettleFrames; ++i) Frame();  // everybody lands and runs at full speed
  }

  bool Ok() const { return ok_ && GameController::GameState() == GameState::Run; }
  engine::World& GetWorld() const { return *world_; }
  int Running() const {
    int n = 0;
    for (const auto& ref : CharacterManager::Instance()->playersInGame)
      n += ref && ref->CharacterState() == CharacterState::Run;
    return n;
  }
  // Running units whose feet are on the floor.
  int Standing() const {
    int n = 0;
    for (const auto& ref : CharacterManager::Instance()->playersInGame)
      n += ref && ref->CharacterState() == CharacterState::Run &&
           bench_run::Standing(ref->GetTransform().Position().y);
    return n;
  }
  // One frame as long as the physics step: exactly one step, with the finger held down.
  void Frame() {
    world_->Input().SetPointer({360.0f, 320.0f}, true);
    world_->Step(world_->GetTime().fixedDeltaTime);
  }

 private:
  std::unique_ptr<engine::StoredSettings> settings_;
  std::unique_ptr<engine::World> world_;
  bool ok_ = false;
};

// Plain Bullet doing the physical work of RunningCrowd's step: the same static shapes (size, margin,
// pose, layer filter), the running units' capsules as they are now (pose, velocity, mass, frozen
// rotation, damping, sleeping thresholds, gravity), each driven at the crowd's speed every step.
class PlainRun {
 public:
  PlainRun(const RunningCrowd& crowd, float step)
      : step_(step), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    engine::World& game = crowd.GetWorld();
    const engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(game);
    const btVector3 gravity = ToBt(physics.Gravity());
    world_.setGravity(gravity);
    speed_ = CharacterManager::Instance()->maxSpeed;
    const engine::Project& project = game.GetProject();
    for (engine::Collider* c : game.FindObjectsOfType<engine::Collider>()) {
      if (!c->IsActiveAndEnabled() || c->AttachedRigidbody()) continue;
      const int layer = c->GetGameObject().Layer();
      auto shape = MakeShape(*c);
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shape.get());
      o->setWorldTransform(ShapePose(*c));
      o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                           (c->IsTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
      world_.addCollisionObject(o.get(), 1 << layer, static_cast<int>(project.CollisionMask(layer)));
      shapes_.push_back(std::move(shape));
      statics_.push_back(std::move(o));
    }
    for (const auto& ref : CharacterManager::Instance()->playersInGame) {
      CharacterBase* unit = ref.Get();
      engine::Rigidbody* rb = unit ? unit->rb.Get() : nullptr;
      engine::CapsuleCollider* capsule = unit ? unit->bodyCollider.Get() : nullptr;
      if (!rb || !capsule || rb->IsKinematic()) continue;
      auto shape = MakeShape(*capsule);
      btVector3 inertia;
      shape->calculateLocalInertia(rb->Mass(), inertia);
      btRigidBody::btRigidBodyConstructionInfo info(rb->Mass(), nullptr, shape.get(), inertia);
      info.m_startWorldTransform = ShapePose(*capsule);
      auto body = std::make_unique<btRigidBody>(info);
      const engine::RigidbodyConstraints& k = rb->Constraints();
      body->setAngularFactor(
          btVector3(k.freezeRotationX ? 0 : 1, k.freezeRotationY ? 0 : 1, k.freezeRotationZ ? 0 : 1));
      body->setLinearFactor(
          btVector3(k.freezePositionX ? 0 : 1, k.freezePositionY ? 0 : 1, k.freezePositionZ ? 0 : 1));
      body->setDamping(Damping(rb->Drag()), Damping(rb->AngularDrag()));
      body->setSleepingThresholds(0.05f, 0.05f);
      body->setLinearVelocity(ToBt(rb->Velocity()));
      const int layer = unit->GetGameObject().Layer();
      world_.addRigidBody(body.get(), 1 << layer, static_cast<int>(project.CollisionMask(layer)));
      body->setGravity(rb->UseGravity() ? gravity : btVector3(0, 0, 0));
      feet_.push_back(capsule->ScaledHalfSegment() + capsule->ScaledRadius());
      shapes_.push_back(std::move(shape));
      units_.push_back(std::move(body));
    }
  }
  ~PlainRun() {
    for (auto& b : units_) world_.removeRigidBody(b.get());
    for (auto& o : statics_) world_.removeCollisionObject(o.get());
  }
  void Step() {
    for (auto& b : units_) {
      b->setLinearVelocity(btVector3(0, b->getLinearVelocity().y(), speed_));
      b->activate();
    }
    world_.stepSimulation(step_, 0, step_);
  }
  int Bodies() const { return static_cast<int>(units_.size()); }
  int Statics() const { return static_cast<int>(statics_.size()); }
  // Units whose feet are on the floor.
  int Standing() const {
    int n = 0;
    for (size_t i = 0; i < units_.size(); ++i)
      n += bench_run::Standing(units_[i]->getWorldTransform().getOrigin().y() - feet_[i]);
    return n;
  }

 private:
  static btVector3 ToBt(const engine::Vec3& v) { return {v.x, v.y, v.z}; }
  // The engine's shape of a collider (sizes after the object's scale, a box's margin).
  static std::unique_ptr<btCollisionShape> MakeShape(const engine::Collider& c) {
    const engine::Vec3 scale = glm::abs(c.GetTransform().LossyScale());
    switch (c.Shape()) {
      case engine::ColliderShape::Box: {
        const auto& box = static_cast<const engine::BoxCollider&>(c);
        const engine::Vec3 half = glm::max(glm::abs(box.Size()) * 0.5f * scale, engine::Vec3(1e-3f));
        auto shape = std::make_unique<btBoxShape>(ToBt(half));
        shape->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
        return shape;
      }
      case engine::ColliderShape::Sphere: {
        const auto& sphere = static_cast<const engine::SphereCollider&>(c);
        return std::make_unique<btSphereShape>(std::fabs(sphere.Radius()) *
                                               std::max({scale.x, scale.y, scale.z}));
      }
      case engine::ColliderShape::Capsule: {
        const auto& capsule = static_cast<const engine::CapsuleCollider&>(c);
        const float r = capsule.ScaledRadius(), segment = 2.0f * capsule.ScaledHalfSegment();
        switch (capsule.Direction()) {
          case engine::CapsuleDirection::X:
            return std::make_unique<btCapsuleShapeX>(r, segment);
          case engine::CapsuleDirection::Y:
            return std::make_unique<btCapsuleShape>(r, segment);
          case engine::CapsuleDirection::Z:
            return std::make_unique<btCapsuleShapeZ>(r, segment);
        }
      }
    }
    return std::make_unique<btSphereShape>(1e-3f);
  }
  static btTransform ShapePose(const engine::Collider& c) {
    const engine::Transform& t = c.GetTransform();
    const engine::Quat q = t.Rotation();
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBt(t.TransformPoint(c.Center())));
  }
  // The engine's drag: the velocity shrinks by 1 / (1 + drag dt) per step.
  float Damping(float drag) const {
    if (drag <= 0) return 0.0f;
    return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * step_), 1.0f / step_), 0.0f, 1.0f);
  }

  float step_;
  float speed_ = 0.0f;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> statics_;
  std::vector<std::unique_ptr<btRigidBody>> units_;
  std::vector<float> feet_;
};

}  // namespace bench_run
