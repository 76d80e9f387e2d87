#pragma once

// The simulator benchmark's run: the first level with a crowd of running units (RunningCrowd), and
// plain Bullet stepping the same number of capsules at the units' speed (PlainRun).

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "app/Cli.h"
#include "engine/platform/SettingsCommitSystem.h"
#include "engine/platform/StoredSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"
#include "game/combat/CharacterBase.h"
#include "game/combat/CharacterManager.h"
#include "game/flow/GameController.h"

namespace bench_run {

// Frames timed by the ratio benchmarks (after the warm-up), the same for every run and size.
constexpr int kRatioFrames = 50;

// The first level with `count` units running: the starting unit and count - 1 more put into the crowd
// in rows of seven across the track, on a track made long enough that nobody reaches the end.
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
    if (engine::GameObject* track = world_->Find("Level/Track"))
      track->GetTransform().SetLocalScale({1, 1, 100000});
    if (engine::GameObject* finish = world_->Find("Level/Finish")) finish->SetActive(false);
    Frame();  // the new player's run starts
    for (CharacterBase* unit : world_->FindObjectsOfType<CharacterBase>())
      if (unit->CharacterState() == CharacterState::WaitActivate) world_->Destroy(&unit->GetGameObject());
    CharacterManager* crowd = CharacterManager::Instance();
    const engine::Template* unitTemplate = crowd ? crowd->unitTemplate.Get() : nullptr;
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
    for (int i = 0; i < 60; ++i) Frame();  // everybody lands and runs at full speed
  }

  bool Ok() const { return ok_ && GameController::GameState() == GameState::Run; }
  int Running() const {
    int n = 0;
    for (const auto& ref : CharacterManager::Instance()->playersInGame)
      n += ref && ref->CharacterState() == CharacterState::Run;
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

// The same number of capsules as RunningCrowd's units, in rows of seven on a floor, run at the units'
// speed by setting their velocity every step: what Bullet alone spends on the bodies of the run.
class PlainRun {
 public:
  PlainRun(int count, float step) : step_(step), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    floorShape_ = std::make_unique<btBoxShape>(btVector3(5, 0.5f, 100000));
    floor_ = std::make_unique<btCollisionObject>();
    floor_->setCollisionShape(floorShape_.get());
    floor_->getWorldTransform().setOrigin(btVector3(0, -0.5f, 0));
    floor_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world_.addCollisionObject(floor_.get(), btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    unitShape_ = std::make_unique<btCapsuleShape>(0.3f, 1.2f);
    btVector3 inertia;
    unitShape_->calculateLocalInertia(1, inertia);
    for (int i = 0; i < count; ++i) {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, unitShape_.get(), inertia);
      info.m_startWorldTransform.setOrigin(
          btVector3(-2.1f + 0.7f * static_cast<float>(i % 7), 0.9f, 2.0f + 0.7f * static_cast<float>(i / 7)));
      auto body = std::make_unique<btRigidBody>(info);
      body->setAngularFactor(0);
      world_.addRigidBody(body.get());
      units_.push_back(std::move(body));
    }
  }
  ~PlainRun() {
    for (auto& b : units_) world_.removeRigidBody(b.get());
    world_.removeCollisionObject(floor_.get());
  }
  void Step() {
    for (auto& b : units_) {
      b->setLinearVelocity(btVector3(0, b->getLinearVelocity().y(), 5.0f));
      b->activate();
    }
    world_.stepSimulation(step_, 0, step_);
  }

 private:
  float step_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::unique_ptr<btCollisionShape> floorShape_, unitShape_;
  std::unique_ptr<btCollisionObject> floor_;
  std::vector<std::unique_ptr<btRigidBody>> units_;
};

}  // namespace bench_run
