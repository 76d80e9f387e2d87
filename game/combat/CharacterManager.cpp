/*
 * Moves the player's crowd through a level, from the grid over the track to the fight. Saved tiers
 * become units in Apply and enter playersInGame in StartRun; FixedUpdate then steers them by level
 * phase. Enemy zones move paired units to playersMoveAnigilate, while finishers are added to
 * playersFight and stay in playersInGame, so equal sizes mean that the whole crowd has arrived.
 * Units report pick-up, finish and death through CharacterBase's events, and OnCharacterDeath
 * takes the dead out of the lists and decides between loss, new opponents and the attack on the
 * castle.
 */
#include "game/combat/CharacterManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/combat/CharacterVisual.h"
#include "game/combat/CrowdRules.h"
#include "game/combat/EnemyZone.h"
#include "game/core/Economy.h"
#include "game/core/F.h"
#include "game/core/GameHaptics.h"
#include "game/core/LayersAndTagsUtility.h"
#include "game/core/LevelEvents.h"
#include "game/core/LevelPhase.h"
#include "game/core/TempSaveLoad.h"
#include "game/grid/GridManager.h"
#include "game/grid/TutorAnimation.h"
#include "game/input/InputAdapter.h"
#include "game/settings/SoundControll.h"
#include "game/world/CameraController.h"
#include "game/world/Castle.h"
#include "game/world/CastleRules.h"
#include "game/world/EmojiManager.h"
#include "game/world/VFXManager.h"

using engine::Vec3;

namespace {

using CrowdRules::CountAlive;
using CrowdRules::RemoveFirst;
constexpr auto Alive = CrowdRules::IsAlive;

// The units of the crowd, their bodies and Bullet's bodies are scattered over the heap: a pass over
// the crowd asks for each stage of the chain some units ahead (the unit, its Rigidbody, the body's
// record, Bullet's body), each stage once the one before it has had time to arrive.
constexpr size_t kPrefetchUnitAhead = 16;
// With 16 units ahead the four stages run 16, 12, 8 and 4 units before the one in use.
constexpr size_t kPrefetchStages = 4;

void PrefetchCrowdStage(const std::vector<engine::Ref<CharacterBase>>& list, size_t i, size_t stage) {
  const CharacterBase* unit = list[i].Get();
  if (!unit) return;
  if (stage == 0) {
    engine::Prefetch(&unit->rb);
    engine::Prefetch(&unit->isFalling);  // the state, a little further on
    return;
  }
  // Follows the rb reference that stage 0 asked for; stages 1 to 3 become steps 0 to 2 of the
  // body's own chain.
  if (const engine::Rigidbody* body = unit->rb.Get()) body->Prefetch(static_cast<int>(stage - 1));
}

// The same for a pass that moves the units' transforms: the unit, its object, its transform.
void PrefetchTransformStage(const std::vector<engine::Ref<CharacterBase>>& list, size_t i, size_t stage) {
  const CharacterBase* unit = list[i].Get();
  if (!unit) return;
  if (stage == 0) {
    engine::Prefetch(unit);
    return;
  }
  const char* go = reinterpret_cast<const char*>(&unit->GetGameObject());
  if (stage == 1) {
    engine::Prefetch(go);
    // The object need not start on a cache line, so its first 64 bytes may reach into a second
    // one.
    engine::Prefetch(go + 63);
    return;
  }
  // Must have room for every address LocalPoseAddresses can write.
  const void* pose[3];
  const int count = unit->GetTransform().LocalPoseAddresses(pose);
  for (int k = 0; k < count; ++k) engine::PrefetchForWrite(pose[k]);
}

// Gives null for a missing grid and for an index outside it, so callers need only one check.
GridCell* CellAt(GridManager* grid, int i) {
  if (!grid || i < 0 || i >= static_cast<int>(grid->GridCells.size())) return nullptr;
  return grid->GridCells[static_cast<size_t>(i)].Get();
}

}  // namespace

// ---- roster -----------------------------------------------------------------------------------

void CharacterManager::OnEnable() {
  // COUNT comes first, as the lists below take their size from it and Apply is bounded by it.
  GridManager::COUNT =
      TempSaveLoad::LastComplitedLevel() < kLevelsForBonusCells ? kCellsBeforeBonus : kCellsWithBonus;
  const auto count = static_cast<size_t>(GridManager::COUNT);
  tiers.assign(count, 0);
  playersOnStart.assign(count, nullptr);
  engine::Log::Info("Tiers : " + std::to_string(tiers.size()));
  engine::Log::Info("PlayerOnStart : " + std::to_string(playersOnStart.size()));
  defaultTiers.assign(count, -1);
  // Without saved data the grid starts with one tier 0 unit, in cell 1. Both cell counts must
  // therefore be at least 2.
  defaultTiers[1] = 0;

  // The handlers capture this, so their handles are kept and reset in OnDisable; otherwise the
  // class-wide events could call a manager that is gone.
  _onMoveX = InputAdapter::NeedMoveXAction.Subscribe([this](float dx) { OnNeedMoveXAction(dx); });
  _onActivate =
      CharacterBase::PlayerActivateAction.Subscribe([this](CharacterBase* u) { OnPlayerActivate(u); });
  _onFinish = CharacterBase::PlayerFinished.Subscribe([this](CharacterBase* u) { OnPlayerReachFight(u); });
  _onDeath = CharacterBase::DeathAction.Subscribe([this](CharacterBase* u) { OnCharacterDeath(u); });
}

void CharacterManager::OnDisable() {
  _onMoveX.Reset();
  _onActivate.Reset();
  _onFinish.Reset();
  _onDeath.Reset();
}

// Tier 0 is a real unit and -1 an empty cell, so {0, -1, 2} counts 2.
int CharacterManager::StartCount() const {
  return static_cast<int>(std::count_if(tiers.begin(), tiers.end(), [](int t) { return t >= 0; }));
}

// Finishers need no term of their own: they stay in playersInGame until they die.
int CharacterManager::CrowdOnTrack() const {
  return static_cast<int>(CountAlive(playersInGame) + CountAlive(playersMoveAnigilate));
}

int CharacterManager::ImproovedTier(int largestTier) {
  return CrowdRules::ImproovedTier(largestTier);
}

void CharacterManager::Initiate() {
  for (CharacterBase* unit : GetWorld().FindObjectsOfType<CharacterBase>()) {
    // Runs before Apply creates the grid units, so only player units already placed in the level
    // are set to wait for pick-up.
    if (unit->IsPlayer) unit->SetCharacterState(CharacterState::WaitActivate);
    unit->SetNewTier(-1, -1);
  }
  Load();
  Apply();
}

void CharacterManager::Load() {
  // the game stores -1 (empty) or a tier of the economy's tables; anything else is a damaged value
  const int top = static_cast<int>(Economy::HEALTH_byTier.size()) - 1;
  for (size_t i = 0; i < tiers.size(); ++i) {
    // Each cell has its own key, KEY_Save followed by the cell's index; Save must build it the
    // same way.
    const std::string key = std::string(KEY_Save) + std::to_string(i);
    const int fallback = i < defaultTiers.size() ? defaultTiers[i] : -1;
    tiers[i] = TempSaveLoad::GetInt(key, fallback);
    // With a table of 10 tiers, -1 to 9 pass and a stored 12 is replaced by the cell's default.
    if (tiers[i] >= -1 && tiers[i] <= top) continue;
    engine::Log::Warning("CharacterManager: the stored \"" + key + "\" holds " + std::to_string(tiers[i]) +
                         ", not a tier from 0 to " + std::to_string(top) +
                         " or -1 (empty); the cell's default " + std::to_string(fallback) + " is used");
    tiers[i] = fallback;
  }
}

void CharacterManager::Save() {
  for (size_t i = 0; i < tiers.size(); ++i)
    TempSaveLoad::SetInt(std::string(KEY_Save) + std::to_string(i), tiers[i]);
}

// Brings the units in line with tiers: an empty cell loses its unit, a filled one gets a new unit
// or has its present one set to the tier. It can be called again after any change to tiers.
void CharacterManager::Apply() {
  GridManager* grid = GridManager::Instance();
  const int count = std::min(GridManager::COUNT, static_cast<int>(tiers.size()));
  for (int i = 0; i < count; ++i) {
    const auto slot = static_cast<size_t>(i);
    const int tier = tiers[slot];
    CharacterBase* unit = playersOnStart[slot].Get();
    if (tier == -1) {
      if (unit) GetWorld().Destroy(&unit->GetGameObject());
      // Cleared by hand so that a later call builds a new unit here instead of finding the one
      // being destroyed.
      playersOnStart[slot] = nullptr;
      continue;
    }
    if (!unit) {
      GridCell* cell = CellAt(grid, i);
      if (!cell) {
        engine::Log::Error("CharacterManager: the grid has no cell " + std::to_string(i) + " for its unit");
        // A missing cell costs only its own unit, whereas a template that makes no unit ends the
        // whole pass below, since it would fail for the other cells too.
        continue;
      }
      const engine::Template* tmpl = unitTemplate.Get();
      engine::GameObject* go =
          tmpl ? GetWorld().Instantiate(*tmpl, cell->GetPoint(), engine::Quat(1, 0, 0, 0), playersPool.Get())
               : nullptr;
      unit = go ? go->GetComponent<CharacterBase>() : nullptr;
      if (!unit) {
        engine::Log::Error("CharacterManager: unitTemplate \"" + unitTemplate.name +
                           "\" does not make a unit (CharacterBase)");
        if (go) GetWorld().Destroy(go);
        return;
      }
      go->SetName("Grid Player " + std::to_string(i));
      // The cell's point is where the feet belong, so the unit is lifted by StartY.
      go->GetTransform().SetPosition(go->GetTransform().Position() + Vec3(0.0f, unit->StartY(), 0.0f));
      playersOnStart[slot] = unit;
      // Must be set before SetNewTier, which reads it to add the weapon-upgrade bonus to the
      // damage.
      unit->IsPlayerByGrid = true;
      unit->SetNewTier(tier, TempSaveLoad::LevelUpgradeWeapon());
      cell->SetCurrentCharacterBase(unit);
      go->SetTag("PlayerOnGrid");
      tiersIntNumber.push_back(unit->Tier());
    } else {
      unit->SetNewTier(tier, TempSaveLoad::LevelUpgradeWeapon());
    }
    unit->SetCharacterState(CharacterState::WaitStart);
  }
  // The minimum and maximum are undefined for an empty list, so the old values then stay.
  if (!tiersIntNumber.empty()) {
    const auto [lo, hi] = std::minmax_element(tiersIntNumber.begin(), tiersIntNumber.end());
    _minTier = *lo;
    _maxTier = *hi;
  }
}

void CharacterManager::AddPlayer() {
  // The first empty cell gets a tier 0 unit: {2, -1, -1} becomes {2, 0, -1}. A full grid changes
  // nothing.
  const auto empty = std::find(tiers.begin(), tiers.end(), -1);
  if (empty == tiers.end()) return;
  *empty = 0;
  Apply();
  Save();
}

void CharacterManager::AddImproovePlayer() {
  // The highest tier recorded by Apply, or -1 when it has made no unit yet.
  const int largest =
      tiersIntNumber.empty() ? -1 : *std::max_element(tiersIntNumber.begin(), tiersIntNumber.end());
  const auto empty = std::find(tiers.begin(), tiers.end(), -1);
  if (empty == tiers.end()) return;
  const int offered = ImproovedTier(largest);
  // A negative offer leaves the cell empty and nothing is saved.
  if (offered < 0) return;
  *empty = offered;
  Apply();
  Save();
}

// Works opposite to Apply: the grid's cells decide, and tiers and playersOnStart are rebuilt from
// them. A unit dragged from cell 0 to cell 2 turns {1, -1, -1} into {-1, -1, 1}.
void CharacterManager::OnChangeTiers() {
  GridManager* grid = GridManager::Instance();
  for (size_t i = 0; i < tiers.size(); ++i) {
    GridCell* cell = CellAt(grid, static_cast<int>(i));
    CharacterBase* unit = cell ? cell->CurrentCharacterBase() : nullptr;
    playersOnStart[i] = unit;
    tiers[i] = unit ? unit->Tier() : -1;
  }
  Save();
}

void CharacterManager::StartRun() {
  CameraController* camera = CameraController::Instance();
  for (auto& ref : playersOnStart) {
    CharacterBase* unit = ref.Get();
    if (!unit) continue;
    playersInGame.emplace_back(unit);
    unit->StartRun();
    // The first unit found becomes the camera's target, unless it already has one.
    if (camera && !camera->FollowObject) camera->FollowObject = &unit->GetTransform();
  }
}

// ---- the physics step -------------------------------------------------------------------------

void CharacterManager::FixedUpdate() {
  switch (LevelPhase::Current()) {
    case GameState::Run:
      RunStep(GetWorld().GetTime().fixedDeltaTime);
      break;
    case GameState::Fight:
      FightStep();
      break;
    case GameState::Grid:
      // Speeds are cleared only on the grid; Fight and End leave them as they are here, and the
      // fight's approach speed still uses _speedK.
      _speed = 0.0f;
      _speedK = 0.0f;
      break;
    case GameState::End:
      break;
  }
}

void CharacterManager::RunStep(float dt) {
  _speed = InputAdapter::InputZ * maxSpeed;
  // An input of 0.5 with a maxSpeed of 8 gives a speed of 4 and a _speedK of 0.5. The test avoids
  // dividing by a maxSpeed of 0.
  _speedK = maxSpeed != 0.0f ? _speed / maxSpeed : 0.0f;
  // the move hint of the tutorial keys off this
  if (_speedK != 0.0f) {
    inactiveTime = 0.0f;
    if (TutorAnimation::IsMoveTutor()) TutorAnimation::StopMoveTutor();
  } else {
    // Standing time adds up until the hint is due; any movement sets it back to 0.
    inactiveTime += dt;
    if (inactiveTime >= inactiveTimeForTutor && !TutorAnimation::IsMoveTutor())
      TutorAnimation::StartMoveTutor();
  }

  // Walking backwards lets an entry be erased without skipping its neighbour, as only entries
  // already handled shift down.
  for (size_t i = playersInGame.size(); i-- > 0;) {
    // walked from the back: the units ahead are those before i
    for (size_t stage = 0; stage < kPrefetchStages; ++stage) {
      // At i = 20 the stages ask for units 4, 8, 12 and 16. The check that i reaches ahead keeps
      // the unsigned difference from wrapping round.
      const size_t ahead = kPrefetchUnitAhead * (kPrefetchStages - stage) / kPrefetchStages;
      if (i >= ahead) PrefetchCrowdStage(playersInGame, i - ahead, stage);
    }
    CharacterBase* unit = playersInGame[i].Get();
    if (!Alive(unit)) {
      playersInGame.erase(playersInGame.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // The vertical velocity is kept, so gravity and jumps go on; sideways movement comes only from
    // OnNeedMoveXAction.
    if (engine::Rigidbody* body = unit->rb.Get()) body->SetVelocity({0.0f, body->Velocity().y, _speed});
  }

  if (playersMoveAnigilate.empty()) return;
  // the lists may shrink while they are walked: a unit that moves up waits for the next step
  for (size_t i = 0; i < playersMoveAnigilate.size(); ++i)
    CheckCharacterInFight(playersMoveAnigilate[i].Get(), true);
  // Walked by index with the size read anew each time, because a death inside the call removes
  // entries from these lists.
  for (size_t i = 0; i < enemiesMoveAnigilate.size(); ++i)
    CheckCharacterInFight(enemiesMoveAnigilate[i].Get(), true);
}

void CharacterManager::FightStep() {
  CheckEnemyMid(-1.0f);
  // Passing false makes units in range trade blows; true, as in the run, makes them annihilate.
  for (size_t i = 0; i < playersFight.size(); ++i) CheckCharacterInFight(playersFight[i].Get(), false);
  for (size_t i = 0; i < enemiesOnFinishFight.size(); ++i)
    CheckCharacterInFight(enemiesOnFinishFight[i].Get(), false);
}

void CharacterManager::Face(CharacterBase& unit, const Vec3& point) {
  // Only the flat direction is used, so a height difference never tilts the unit.
  const Vec3 d = point - unit.GetTransform().Position();
  unit.GetTransform().SetLocalEulerAngles({0.0f, F::GetAngleOfVector(d.z, d.x), 0.0f});
}

void CharacterManager::CheckCharacterInFight(CharacterBase* unit, bool beforeFinish) {
  if (!Alive(unit)) return;
  CharacterBase* opponent = unit->Opponent();
  if (!opponent && !unit->CastleRef) return;
  // With a dead opponent the unit waits, until it is given another or the reference runs empty.
  if (opponent && opponent->CharacterState() == CharacterState::Dead) return;

  Vec3 target;
  if (opponent) {
    target = opponent->GetTransform().Position();
    Face(*unit, target);
  } else {
    // The door has one point to walk to and another to look at; without the first there is no
    // target.
    engine::Transform* door = Castle::DoorFightPoint();
    if (!door) return;
    target = door->Position();
    if (engine::Transform* look = Castle::DoorLookPoint()) Face(*unit, look->Position());
  }
  const Vec3 offset = target - unit->GetTransform().Position();
  const float range = unit->IsBoss ? fightBossRange : fightRange;
  const float distance = glm::length(offset);
  // Being beyond the range also means that the distance is not 0, so the division below is sound
  // for any range from 0 up.
  if (distance > range) {
    // The state is set only on a change, since SetCharacterState would fire the run trigger again
    // in every step. The same holds for Fight below.
    if (unit->CharacterState() != CharacterState::Run) unit->SetCharacterState(CharacterState::Run);
    const float speed = unit->IsBoss   ? fightBossSpeed
                        : beforeFinish ? maxSpeed + fightSpeedAdditional
                                       : fightSpeed * _speedK;
    // An offset of (3, 0, 4) has length 5, so a speed of 10 gives (6, 0, 8).
    if (engine::Rigidbody* body = unit->rb.Get()) body->SetVelocity(offset / distance * speed);
    return;
  }
  if (beforeFinish) {
    // an enemy-zone pair annihilates
    if (opponent) opponent->Die();
    // Each Die reaches OnCharacterDeath at once, so both units have left the lists when this
    // returns.
    unit->Die();
    return;
  }
  if (unit->CharacterState() != CharacterState::Fight) unit->SetCharacterState(CharacterState::Fight);
}

// ---- input ------------------------------------------------------------------------------------

void CharacterManager::OnNeedMoveXAction(float neededDX) {
  // The input is a share of the field's width: 0.1 on a field 8 wide asks for 0.8.
  float dx = gameFieldWidth * neededDX;
  if (dx != 0.0f) {
    // the crowd moves as one block and stops when its outermost unit touches the limit
    for (size_t i = playersInGame.size(); i-- > 0;) {
      CharacterBase* unit = playersInGame[i].Get();
      if (!Alive(unit)) {
        playersInGame.erase(playersInGame.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      const float x = unit->GetTransform().Position().x;
      // With a limit of 4 and a unit at 3.5, a move of 1 is cut to 0.5; to the left, a unit at
      // -3.8 cuts -1 to -0.2. The tightest cut holds for the whole crowd.
      dx = dx < 0.0f ? std::max(dx, -maxAllowedPosition - x) : std::min(dx, maxAllowedPosition - x);
    }
  }
  // The lean comes from the forward distance of this frame set against the sideways one.
  const float lean = F::GetAngleOfVector(_speed * GetWorld().GetTime().deltaTime, dx);
  const engine::Quat leanRotation = engine::math::EulerToQuat({0.0f, lean, 0.0f});  // one for all
  // Without a sideways move under a parent that is exactly the identity, the position read and
  // written back is the one stored (equal to the last bit), so it is neither read nor written.
  const engine::Transform* lastParent = nullptr;
  // True to begin with, which is right for units without a parent, as lastParent starts out null
  // as well.
  bool plainParent = true;
  constexpr size_t kTransformStages = 3;
  const size_t count = playersInGame.size();
  for (size_t i = 0; i < count; ++i) {
    for (size_t stage = 0; stage < kTransformStages; ++stage) {
      // Walked forwards here, so the stages ask for units 16, 10 and 5 places further on.
      const size_t ahead = i + kPrefetchUnitAhead * (kTransformStages - stage) / kTransformStages;
      if (ahead < count) PrefetchTransformStage(playersInGame, ahead, stage);
    }
    CharacterBase* unit = playersInGame[i].Get();
    // Without a sideways move the list was not cleaned above, so empty references can still turn
    // up.
    if (!unit) continue;
    engine::Transform& t = unit->GetTransform();
    if (dx == 0.0f) {
      const engine::Transform* parent = t.Parent();
      // Units in a row often share a parent, so its matrix is compared only when the parent
      // differs from the last one.
      if (parent != lastParent) {
        lastParent = parent;
        plainParent = !parent || parent->LocalToWorld() == engine::Mat4(1.0f);
      }
    }
    if (dx != 0.0f || !plainParent) t.SetPosition(t.Position() + Vec3(dx, 0.0f, 0.0f));
    t.SetLocalRotation(leanRotation);
  }
}

// ---- the track --------------------------------------------------------------------------------

void CharacterManager::OnPlayerActivate(CharacterBase* unit) {
  if (!unit) return;
  EmojiManager::OnPlayerRescue(&unit->GetTransform());
  // From here the unit gets the crowd's velocity and sideways moves like those from the grid.
  playersInGame.emplace_back(unit);
  GameHaptics::Light();
  unit->GetTransform().SetParent(playersPool.Get(), true);
  Pelmora::SoundControll::PlaySound(SOUND_TYPE::NEW_IMPOSTOR);
}

void CharacterManager::EnemyZoneActivate(EnemyZone* zone) {
  if (!zone) return;
  // The unit and depth lists are filled in step, so an index in a match from PairZone fits both.
  _zonePlayers.clear();
  _playerDepths.clear();
  for (const auto& ref : playersInGame)
    if (CharacterBase* unit = ref.Get(); Alive(unit)) {
      _zonePlayers.push_back(unit);
      _playerDepths.push_back(unit->GetTransform().Position().z);
    }
  _zoneEnemies.clear();
  _enemyDepths.clear();
  for (const auto& ref : zone->Enemies())
    if (CharacterBase* enemy = ref.Get(); Alive(enemy)) {
      _zoneEnemies.push_back(enemy);
      _enemyDepths.push_back(enemy->GetTransform().Position().z);
    }
  for (const CrowdRules::ZoneMatch& match : CrowdRules::PairZone(_playerDepths, _enemyDepths)) {
    CharacterBase* enemy = _zoneEnemies[match.enemy];
    CharacterBase* player = _zonePlayers[match.player];
    enemy->SetOpponent(player);
    // Every matched enemy gets a target, but only an annihilating pair aims at each other. That
    // player leaves playersInGame, so RunStep no longer gives it the track speed and it can run at
    // the enemy.
    if (match.annihilates) {
      player->SetOpponent(enemy);
      RemoveFirst(playersInGame, player);
      playersMoveAnigilate.emplace_back(player);
    }
    enemiesMoveAnigilate.emplace_back(enemy);
  }
}

void CharacterManager::OnPlayerReachFight(CharacterBase* unit) {
  // a dead unit never finishes, and a unit finishes once
  if (!Alive(unit) || LevelPhase::Current() != GameState::Run) return;
  // A second entry for one unit would spoil the size comparison in CheckAllInFight.
  for (const auto& ref : playersFight)
    if (ref.Get() == unit) return;
  playersFight.emplace_back(unit);
  CheckAllInFight();
}

void CharacterManager::CheckAllInFight() {
  // With 5 units in the game and 4 at the finish this waits; the fifth arrival, or its death,
  // makes the sizes equal. The flag keeps the routine from starting twice.
  if (_fightStarted || playersFight.empty() || playersFight.size() != playersInGame.size()) return;
  _fightStarted = true;
  StartRoutine(StartFightRoutine());
}

void CharacterManager::OnCharacterDeath(CharacterBase* unit) {
  // before the run nothing is won or lost
  if (!unit || LevelPhase::Current() == GameState::Grid) return;
  if (LevelPhase::Current() == GameState::Run) {
    if (!unit->IsPlayer) {
      RemoveFirst(enemiesMoveAnigilate, unit);
      VFXManager::OnDeathEnemy(unit->GetTransform().Position());
      LevelEvents::EnemyDied.Invoke();
      return;
    }
    Pelmora::SoundControll::PlaySound(SOUND_TYPE::DEATH);
    VFXManager::OnDeathPlayer(unit->GetTransform().Position());
    // Taken out of each list the unit may be in, as both the loss check and CheckAllInFight rely
    // on their sizes and contents.
    RemoveFirst(playersInGame, unit);
    RemoveFirst(playersMoveAnigilate, unit);
    RemoveFirst(playersFight, unit);
    EmojiManager::OnPlayerDeath(&unit->GetTransform());
    if (CrowdOnTrack() == 0) {
      LoseLogic();
      return;
    }
    // the last unit still running died while all others had finished: the fight starts now
    CheckAllInFight();
    CameraController* camera = CameraController::Instance();
    if (!camera) return;
    engine::Transform* followed = camera->FollowObject.Get();
    CharacterBase* followedUnit =
        followed ? followed->GetGameObject().GetComponent<CharacterBase>() : nullptr;
    // A dead unit's object lives on for a while, so a target that still exists may be lost all the
    // same.
    const bool lost = !followed || (followedUnit && followedUnit->CharacterState() == CharacterState::Dead);
    if (lost && !playersInGame.empty())
      if (CharacterBase* first = playersInGame.front().Get()) camera->FollowObject = &first->GetTransform();
    return;
  }

  if (!unit->IsPlayer) {
    VFXManager::OnDeathEnemy(unit->GetTransform().Position());
    RemoveFirst(enemiesOnFinishFight, unit);
    LevelEvents::EnemyDied.Invoke();
    // While enemies are left, the players look for new opponents, as some may have lost theirs
    // with this death.
    if (CountAlive(enemiesOnFinishFight) > 0) {
      for (size_t i = 0; i < playersFight.size(); ++i) ReCheckOpponents(playersFight[i].Get());
      return;
    }
    // the door is re-armed; the crowd turns to it once its last target is gone
    Castle::SetHealth(1.0f);
    // Each hit on the door takes 1, so the health of 1 set above falls to 0 with the first.
    // CastleRef counts only for a unit without an opponent.
    Castle* castle = Castle::Instance();
    for (auto& ref : playersFight)
      if (CharacterBase* p = ref.Get()) p->CastleRef = castle;
    return;
  }
  VFXManager::OnDeathPlayer(unit->GetTransform().Position());
  RemoveFirst(playersFight, unit);
  EmojiManager::OnPlayerDeath(&unit->GetTransform());
  // The mirror case: enemies look for new opponents while players are left, and the last player's
  // death loses the level.
  if (CountAlive(playersFight) > 0) {
    for (size_t i = 0; i < enemiesOnFinishFight.size(); ++i) ReCheckOpponents(enemiesOnFinishFight[i].Get());
    return;
  }
  LoseLogic();
}

void CharacterManager::LoseLogic() {
  // Both lists are walked, as a loss can come on the track or in the final fight; dead enemies
  // must not be brought back by a new state.
  for (auto* list : {&enemiesOnFinishFight, &enemiesMoveAnigilate})
    for (auto& ref : *list)
      if (CharacterBase* enemy = ref.Get(); Alive(enemy)) enemy->SetCharacterState(CharacterState::Dance);
  LevelEvents::LossReached.Invoke();
}
