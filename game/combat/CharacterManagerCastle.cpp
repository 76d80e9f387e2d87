/*
 * Runs a level's last stage as two coroutines: the fight against the castle's defenders and the
 * win after its door is destroyed. The fight routine spawns defenders, pairs both sides, shows
 * their name label, then sets the crowd fighting and waits out the fight time. Both stages work on
 * the shared lists of arrived units and defenders, whose entries can be dead or gone, so they are
 * tested before use. The label is moved in the world by CheckEnemyMid and copied to the screen in
 * LateUpdate.
 */
#include "game/combat/CharacterManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/combat/CharacterVisual.h"
#include "game/combat/CrowdRules.h"
#include "game/combat/EnemyZone.h"
#include "game/core/F.h"
#include "game/core/LayersAndTagsUtility.h"
#include "game/core/LevelEvents.h"
#include "game/core/LevelPhase.h"
#include "game/core/TempSaveLoad.h"
#include "game/grid/GridManager.h"
#include "game/input/InputAdapter.h"
#include "game/world/CameraController.h"
#include "game/world/Castle.h"
#include "game/world/CastleRules.h"
#include "game/world/EmojiManager.h"
#include "game/world/VFXManager.h"

using engine::Vec3;

// The castle fight and the win of the crowd manager.

namespace {

constexpr float kDoorOpenWait = 1.0f;
constexpr float kWinWait = 3.0f;
// Share of the remaining distance the label covers per second of physics time, before clamping in
// CheckEnemyMid.
constexpr float kEnemyMidStepRate = 4.0f;
constexpr float kWinEffectGap = 0.2f;
const Vec3 kFacingCamera{0.0f, 180.0f, 0.0f};

using CrowdRules::Nearest;
constexpr auto Alive = CrowdRules::IsAlive;

}  // namespace

// ---- the castle -------------------------------------------------------------------------------

bool CharacterManager::FirstDefenderIsBoss() const {
  // Looking at the front entry is enough because SpawnEnemies adds a boss alone. An empty list or
  // an entry that no longer resolves counts as no boss.
  const CharacterBase* first = enemiesOnFinishFight.empty() ? nullptr : enemiesOnFinishFight.front().Get();
  return first && first->IsBoss;
}

engine::Routine CharacterManager::StartFightRoutine() {
  LevelPhase::Set(GameState::Fight);
  if (CameraController* camera = CameraController::Instance()) camera->SetFight();
  for (auto& ref : playersFight)
    if (CharacterBase* unit = ref.Get(); unit && unit->rb) unit->rb->SetVelocity(Vec3(0.0f));

  // The fight time below follows this count even when enemiesCount sets a different number of
  // defenders.
  const int n = CastleRules::DefenderCount(StartCount(), static_cast<int>(playersInGame.size()));
  const float fightTime = CastleRules::FightTime(n);

  if (enemiesCount > kMaxEnemiesCount)
    engine::Log::Error("CharacterManager: enemiesCount " + std::to_string(enemiesCount) + " is more than " +
                       std::to_string(kMaxEnemiesCount) + "; " + std::to_string(kMaxEnemiesCount) + " spawn");
  // Zero or a negative enemiesCount selects n; 40 spawns 40, and 1500 is cut to 1000 after the
  // error above.
  SpawnEnemies(enemiesCount <= 0 ? n : std::min(enemiesCount, kMaxEnemiesCount));
  // Pairing has to come after spawning, since it searches the defender list that SpawnEnemies
  // fills.
  ReCheckOpponents(nullptr);

  const bool bossFight = FirstDefenderIsBoss();
  if (!bossFight) {
    if (!enemyDatas.empty()) {
      const EnemyData& data = enemyDatas[static_cast<size_t>(
          GetWorld().GetRandom().Range(0, static_cast<int>(enemyDatas.size())))];
      if (enemyNameText) {
        enemyNameText->SetText(data.Nick);
        // the text box takes the width of its text
        if (textRT) textRT->SetSizeWithCurrentAnchors(0, enemyNameText->PreferredWidth());
      }
      if (enemyFlag) enemyFlag->SetSprite(data.Flag);
    }
    if (enemyMid) enemyMid->GetGameObject().SetActive(true);
    // The background box is sized a frame after the text box was resized, from the width the text
    // box then reports.
    co_await engine::NextFrame{};
    if (shellRT && textRT) shellRT->SetSizeWithCurrentAnchors(0, textRT->Width() + addWidth);
    // A factor of 1 puts the label straight on its target, so it doesn't glide in from its scene
    // position.
    CheckEnemyMid(1.0f);
    if (Castle* castle = Castle::Instance()) castle->OpenDoor();
  }
  // A boss fight waits here as well, though the branch that opens the door is skipped for it.
  co_await engine::WaitSeconds{kDoorOpenWait};

  for (auto& ref : playersFight)
    if (CharacterBase* unit = ref.Get(); Alive(unit)) unit->SetCharacterState(CharacterState::Fight);
  // Approach speed in the fight is multiplied by this share, so it is raised to full as the units
  // enter the Fight state.
  _speedK = 1.0f;
  co_await engine::WaitSeconds{fightTime};

  // Emptiness is tested separately because FirstDefenderIsBoss is also false for an empty list.
  // The door closes only when ordinary defenders are still listed once the time is up.
  if (!enemiesOnFinishFight.empty() && !FirstDefenderIsBoss())
    if (Castle* castle = Castle::Instance()) castle->CloseDoor();
}

void CharacterManager::SpawnEnemies(int enemyCount) {
  // A boss replaces the whole spawn, so enemyCount is ignored and the unit template isn't needed.
  if (CharacterBase* b = boss.Get()) {
    b->BossActivateWidget();
    enemiesOnFinishFight.emplace_back(b);
    return;
  }
  const engine::Template* tmpl = unitTemplate.Get();
  if (!tmpl) {
    engine::Log::Error("CharacterManager: no unitTemplate for the castle's enemies");
    return;
  }
  engine::Transform* startPoint = Castle::EnemiesStartPos();
  const Vec3 origin = startPoint ? startPoint->Position() : Vec3(0.0f);
  const engine::Quat facingCrowd = engine::math::EulerToQuat(kFacingCamera);
  const int enemyLayer = LayersAndTagsUtility::Enemy();
  engine::Random& random = GetWorld().GetRandom();
  for (int i = 0; i < enemyCount; ++i) {
    // The place depends on the index alone, so a copy skipped below leaves its spot empty and the
    // others keep theirs.
    const Vec3 at = origin + CastleRules::DefenderOffset(i, enemiesStartOffset);
    engine::GameObject* go = GetWorld().Instantiate(*tmpl, at, facingCrowd, enemiesPool.Get());
    CharacterBase* enemy = go ? go->GetComponent<CharacterBase>() : nullptr;
    if (!enemy) {
      // A copy without a CharacterBase can't fight, so it is removed instead of being left
      // standing in the scene.
      if (go) GetWorld().Destroy(go);
      continue;
    }
    go->SetName("Enemy " + std::to_string(i));
    if (enemyLayer >= 0) go->SetLayer(enemyLayer);
    // Repeated entries act as weights: with {0, 0, 0, 0, 0, 1} only index 5 gives tier 1, one draw
    // in six. An empty list means tier 0.
    const int tier =
        enemyTiers.empty()
            ? 0
            : enemyTiers[static_cast<size_t>(random.Range(0, static_cast<int>(enemyTiers.size())))];
    const int weaponTier = enemyWeaponTiers.empty() ? 0
                                                    : enemyWeaponTiers[static_cast<size_t>(random.Range(
                                                          0, static_cast<int>(enemyWeaponTiers.size())))];
    enemy->SetNewTier(tier, weaponTier);
    // ReCheckOpponents picks the list to search by this flag; a defender left as a player would be
    // matched with other defenders.
    enemy->IsPlayer = false;
    if (enemy->CharacterVisual) enemy->CharacterVisual->Paint(enemyMat);
    enemiesOnFinishFight.emplace_back(enemy);
  }
}

void CharacterManager::ReCheckOpponents(CharacterBase* unit) {
  if (unit) {
    const auto& candidates = unit->IsPlayer ? enemiesOnFinishFight : playersFight;
    CharacterBase* chosen = Nearest(unit->GetTransform().Position(), candidates);
    // When the search finds nobody, the front entry serves as a fallback target, living or not.
    // With an empty list the opponent is set to null.
    if (!chosen && !candidates.empty()) chosen = candidates.front().Get();
    unit->SetOpponent(chosen);
    return;
  }
  // the start of the fight: first every unit without a living opponent takes its nearest defender,
  // then every defender without one takes its nearest unit
  for (auto& ref : playersFight) {
    CharacterBase* p = ref.Get();
    // A living opponent is kept. Targets aren't removed from the search once taken, so several
    // units can share one defender.
    if (!Alive(p) || Alive(p->Opponent())) continue;
    if (CharacterBase* e = Nearest(p->GetTransform().Position(), enemiesOnFinishFight)) p->SetOpponent(e);
  }
  for (auto& ref : enemiesOnFinishFight) {
    CharacterBase* e = ref.Get();
    if (!Alive(e) || Alive(e->Opponent())) continue;
    if (CharacterBase* p = Nearest(e->GetTransform().Position(), playersFight)) e->SetOpponent(p);
  }
}

void CharacterManager::CheckEnemyMid(float k) {
  if (!enemyMid) return;
  Vec3 sum(0.0f);
  int alive = 0;
  for (const auto& ref : enemiesOnFinishFight)
    if (const CharacterBase* e = ref.Get(); Alive(e)) {
      sum += e->GetTransform().Position();
      ++alive;
    }
  // Returning here also keeps the division below from running with a count of zero; LateUpdate
  // then skips the inactive label.
  if (alive == 0) {
    enemyMid->GetGameObject().SetActive(false);
    return;
  }
  // The marker value must be replaced before clamping, which would turn -1 into 0 and freeze the
  // label. With a 0.02 s step, k is 0.02 * 4 = 0.08, so each step closes 8% of the remaining gap
  // and the label eases in.
  if (k == -1.0f) k = GetWorld().GetTime().fixedDeltaTime * kEnemyMidStepRate;
  k = engine::math::Clamp01(k);
  const Vec3 centre = sum / static_cast<float>(alive);
  const Vec3 p = enemyMid->Position();
  enemyMid->SetPosition(p + (centre + enemyMidOffset - p) * k);
}

void CharacterManager::LateUpdate() {
  // the label is drawn on a screen canvas at the screen point of enemyMid
  if (!enemyMid || !enemyMidFollower || !enemyMid->GetGameObject().ActiveInHierarchy()) return;
  engine::Camera* camera = engine::Camera::Main(GetWorld());
  if (!camera) return;
  const Vec3 screen = camera->WorldToScreenPoint(enemyMid->Position());
  // A point behind the camera has no usable screen position, so the label then stays where it last
  // was.
  if (screen.z > 0.0f) enemyMidFollower->SetScreenPosition({screen.x, screen.y});
}

void CharacterManager::OnCastleDoorDestroyed() {
  StartRoutine(OnWinRoutine());
  LevelPhase::Set(GameState::End);
}

engine::Routine CharacterManager::OnWinRoutine() {
  _speedK = 1.0f;
  _speed = maxSpeed;

  // the strongest unit throws (the first one among equals); the others dance facing the camera
  CharacterBase* thrower = nullptr;
  // The strict comparison keeps the earlier unit on a tie: for tiers 2, 5, 5 the second unit
  // throws.
  for (auto& ref : playersFight)
    if (CharacterBase* p = ref.Get(); Alive(p) && (!thrower || p->Tier() > thrower->Tier())) thrower = p;
  // The thrower is captured by reference, so the later call excludes whatever the pointer holds
  // after being refreshed in the run loop.
  auto danceOthers = [this, &thrower] {
    for (auto& ref : playersFight) {
      CharacterBase* p = ref.Get();
      if (!Alive(p) || p == thrower) continue;
      p->SetCharacterState(CharacterState::Dance);
      p->GetTransform().SetEulerAngles(kFacingCamera);
    }
  };
  danceOthers();
  if (!thrower) co_return;
  // The unit may be destroyed while the routine is suspended, so the raw pointer is fetched again
  // through this reference after each frame of the run.
  const engine::Ref<CharacterBase> throwerRef(thrower);

  thrower->SetCharacterState(CharacterState::Run);
  // Kinematic, so that forces and gravity don't pull against the positions written each frame.
  if (thrower->rb) thrower->rb->SetKinematic(true);
  engine::Transform* runTo = Castle::PlayerRunPos();
  const Vec3 from = thrower->GetTransform().Position();
  const Vec3 to = runTo ? runTo->Position() : from;
  // At speed 3 a distance of 6 takes 2 seconds. A speed or distance of zero gives 0, which skips
  // the loop and its division by duration.
  const float duration = _speed > 0.0f ? glm::distance(from, to) / _speed : 0.0f;
  for (float t = 0.0f; t < duration;) {
    thrower->GetTransform().SetPosition(from + (to - from) * (t / duration));
    co_await engine::NextFrame{};
    thrower = throwerRef.Get();
    if (!thrower) co_return;
    t += GetWorld().GetTime().deltaTime;
  }
  // The loop ends once t reaches duration, without drawing that last step, so the exact end point
  // is set here.
  thrower->GetTransform().SetPosition(to);

  // Repeated so that units added to the fight list during the run dance too.
  danceOthers();
  if (CameraController* camera = CameraController::Instance()) camera->SetWin();
  if (engine::Transform* throwAt = Castle::PlayerThrowPos())
    thrower->GetTransform().SetPosition(throwAt->Position());
  thrower->GetTransform().SetEulerAngles(kFacingCamera);
  thrower->Throw();
  EmojiManager::OnPlayerReachFinish(&thrower->GetTransform());
  // The thrower isn't touched after this wait, so it needs no further check.
  co_await engine::WaitSeconds{kWinWait};

  LevelEvents::WinReached.Invoke();
  engine::Transform* spots = Castle::VfxPointParent();
  for (int i = 0; spots && i < spots->ChildCount(); ++i) {
    if (i > 0) co_await engine::WaitSeconds{kWinEffectGap};
    // Fetched again after the wait because the castle may have changed meanwhile; null ends the
    // loop through its condition. The first effect has no delay, so five points take 4 * 0.2 = 0.8
    // seconds.
    spots = Castle::VfxPointParent();
    if (spots && i < spots->ChildCount()) VFXManager::OnWin(spots->GetChild(i)->Position());
  }
}
