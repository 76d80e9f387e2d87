#include "app/SlingBot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/input/InputState.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/GameController.h"
#include "game/slingshot/EnemyStatusSystem.h"
#include "game/slingshot/RopeControl.h"
#include "game/slingshot/RopeShootSystem.h"

namespace app {

namespace {

using engine::Vec2;
using engine::Vec3;
using Pelmora::Slingshot::EnemyMovementSystem;
using Pelmora::Slingshot::EnemyStatusSystem;
using Pelmora::Slingshot::RopeControl;
using Pelmora::Slingshot::RopeShootSystem;

// Frames the stick is held before letting go (the indicator closes in at 6 per second).
constexpr int kHoldFrames = 50;
// Where the finger goes down: a share of the screen.
constexpr float kPressX = 0.5f, kPressY = 0.45f;
// Pixels the finger moves per unit of stick error, per frame.
constexpr float kStickGain = 60.0f;
// A shot lands this long after the release.
constexpr float kFlightSeconds = 1.0f;
constexpr float kShotReach = 1.025f;

// The untaken enemy nearest to the slingshot, or null.
EnemyMovementSystem* NearestEnemy(const Vec3& from) {
  if (!EnemyStatusSystem::IsInitiated()) return nullptr;
  EnemyMovementSystem* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (const auto& ref : EnemyStatusSystem::Instance()->enemyMovementSystems) {
    EnemyMovementSystem* e = ref.Get();
    if (!e || !e->GetGameObject().ActiveInHierarchy()) continue;
    const float d = glm::length(e->GetTransform().Position() - from);
    if (d < bestDistance) {
      bestDistance = d;
      best = e;
    }
  }
  return best;
}

// The stick values that send the indicator (and so the shot) to a point on the ground.
Vec2 StickFor(const Vec3& point) {
  Vec2 hv(-point.x / (10.0f * kShotReach), -point.z / (35.0f * kShotReach));
  if (glm::length(hv) > 1.0f) hv = glm::normalize(hv);
  return hv;
}

}  // namespace

bool SlingBot::Plays(const engine::World&) {
  return RopeControl::IsInitiated() && RopeShootSystem::IsInitiated();
}

void SlingBot::BeforeFrame(engine::World& world) {
  engine::InputState& input = world.Input();
  const Vec2 screen = input.screenSize;
  RopeControl* rope = RopeControl::Instance();
  RopeShootSystem* shooter = RopeShootSystem::Instance();
  if (!rope || !shooter || GameController::GameState() == GameState::End) {
    input.SetPointer(input.pointerPosition, false);
    return;
  }
  switch (phase_) {
    case Phase::WaitLoaded: {
      input.SetPointer(input.pointerPosition, false);
      const Vec3 from = rope->targetTransform.empty() || !rope->targetTransform[0]
                            ? Vec3(0.0f)
                            : rope->targetTransform[0]->Position();
      if (shooter->CanShoot() && shooter->currentCharacter && NearestEnemy(from)) {
        fingerX_ = screen.x * kPressX;
        fingerY_ = screen.y * kPressY;
        input.SetPointer({fingerX_, fingerY_}, true);
        phase_ = Phase::Aim;
        frames_ = 0;
      }
      break;
    }
    case Phase::Aim: {
      const Vec3 from = rope->targetTransform.empty() || !rope->targetTransform[0]
                            ? Vec3(0.0f)
                            : rope->targetTransform[0]->Position();
      EnemyMovementSystem* enemy = NearestEnemy(from);
      engine::Joystick* stick = rope->joystick.Get();
      if (enemy && stick) {
        // lead the enemy by the time it walks until the unit lands
        const float ahead = (kHoldFrames - frames_) / 60.0f + kFlightSeconds;
        const Vec3 aim =
            enemy->GetTransform().Position() + enemy->GetTransform().Forward() * (enemy->Speed * ahead);
        const Vec2 want = StickFor(aim);
        fingerX_ += (want.x - stick->Horizontal()) * kStickGain;
        fingerY_ += (want.y - stick->Vertical()) * kStickGain;
      }
      input.SetPointer({fingerX_, fingerY_}, true);
      if (++frames_ >= kHoldFrames) phase_ = Phase::Release;
      break;
    }
    case Phase::Release:
      input.SetPointer({fingerX_, fingerY_}, false);
      phase_ = Phase::WaitLoaded;
      break;
  }
}

}  // namespace app
