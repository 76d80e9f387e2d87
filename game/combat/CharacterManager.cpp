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
#include "game/combat/EnemyZone.h"
#include "game/core/F.h"
#include "game/core/GameController.h"
#include "game/core/LayersAndTagsUtility.h"
#include "game/core/TempSaveLoad.h"
#include "game/grid/GridManager.h"
#include "game/input/InputAdapter.h"
#include "game/world/CameraController.h"
#include "game/world/Castle.h"

using engine::Vec3;

namespace {

constexpr float kNeverChosen = 99999.0f;
constexpr float kEnemyFightTimeBase = 1.5f;
constexpr float kEnemyFightTimePerUnit = 0.125f;
constexpr int kMinCastleEnemies = 2;
constexpr float kDoorOpenWait = 1.0f;
constexpr float kWinWait = 3.0f;
constexpr float kEnemyMidStepRate = 4.0f;
const Vec3 kFacingCamera{0.0f, 180.0f, 0.0f};

// Exists and is not dead.
bool Alive(const CharacterBase* unit) {
  return unit && unit->CharacterState() != CharacterState::Dead;
}

// Removes the first entry that refers to the unit.
void RemoveFirst(std::vector<engine::Ref<CharacterBase>>& list, const CharacterBase* unit) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->Get() == unit) {
      list.erase(it);
      return;
    }
}

size_t CountAlive(const std::vector<engine::Ref<CharacterBase>>& list) {
  size_t n = 0;
  for (const auto& u : list) n += Alive(u.Get());
  return n;
}

// The nearest living unit of the list (the first on equal distances; from 99999 on nothing), or null.
CharacterBase* Nearest(const Vec3& from, const std::vector<engine::Ref<CharacterBase>>& list) {
  CharacterBase* best = nullptr;
  float bestDistance = kNeverChosen;
  for (const auto& ref : list) {
    CharacterBase* c = ref.Get();
    if (!Alive(c)) continue;
    const float d = glm::distance(from, c->GetTransform().Position());
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  return best;
}

GridCell* CellAt(GridManager* grid, int i) {
  if (!grid || i < 0 || i >= static_cast<int>(grid->GridCells.size())) return nullptr;
  return grid->GridCells[static_cast<size_t>(i)].Get();
}

}  // namespace

// ---- roster -----------------------------------------------------------------------------------

void CharacterManager::OnEnable() {
  GridManager::COUNT =
      TempSaveLoad::LastComplitedLevel() < kLevelsForBonusCells ? kCellsBeforeBonus : kCellsWithBonus;
  const auto count = static_cast<size_t>(GridManager::COUNT);
  tiers.assign(count, 0);
  playersOnStart.assign(count, nullptr);
  engine::Log::Info("Tiers : " + std::to_string(tiers.size()));
  engine::Log::Info("PlayerOnStart : " + std::to_string(playersOnStart.size()));
  defaultTiers.assign(count, -1);
  defaultTiers[1] = 0;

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

int CharacterManager::StartCount() const {
  return static_cast<int>(std::count_if(tiers.begin(), tiers.end(), [](int t) { return t >= 0; }));
}

int CharacterManager::ImproovedTier(int largestTier) {
  if (largestTier <= 1) return 2;
  if (largestTier <= 4) return 3;
  if (largestTier == 5) return 4;
  if (largestTier <= 7) return 5;
  if (largestTier == 8) return -1;
  return 5;
}

void CharacterManager::Initiate() {
  for (CharacterBase* unit : GetWorld().FindObjectsOfType<CharacterBase>()) {
    if (unit->IsPlayer) unit->SetCharacterState(CharacterState::WaitActivate);
    unit->SetNewTier(-1, -1);
  }
  Load();
  Apply();
}

void CharacterManager::Load() {
  for (size_t i = 0; i < tiers.size(); ++i)
    tiers[i] = TempSaveLoad::GetInt(std::string(KEY_Save) + std::to_string(i),
                                    i < defaultTiers.size() ? defaultTiers[i] : -1);
}

void CharacterManager::Save() {
  for (size_t i = 0; i < tiers.size(); ++i)
    TempSaveLoad::SetInt(std::string(KEY_Save) + std::to_string(i), tiers[i]);
}

void CharacterManager::Apply() {
  GridManager* grid = GridManager::Instance();
  const int count = std::min(GridManager::COUNT, static_cast<int>(tiers.size()));
  for (int i = 0; i < count; ++i) {
    const auto slot = static_cast<size_t>(i);
    const int tier = tiers[slot];
    CharacterBase* unit = playersOnStart[slot].Get();
    if (tier == -1) {
      if (unit) GetWorld().Destroy(&unit->GetGameObject());
      playersOnStart[slot] = nullptr;
      continue;
    }
    if (!unit) {
      GridCell* cell = CellAt(grid, i);
      if (!cell) {
        engine::Log::Error("CharacterManager: the grid has no cell " + std::to_string(i) + " for its unit");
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
      go->GetTransform().SetPosition(go->GetTransform().Position() + Vec3(0.0f, unit->StartY(), 0.0f));
      playersOnStart[slot] = unit;
      unit->IsPlayerByGrid = true;
      unit->SetNewTier(tier, GameController::LevelUpgradeWeapon());
      cell->SetCurrentCharacterBase(unit);
      go->SetTag("PlayerOnGrid");
      tiersIntNumber.push_back(unit->Tier());
    } else {
      unit->SetNewTier(tier, GameController::LevelUpgradeWeapon());
    }
    unit->SetCharacterState(CharacterState::WaitStart);
  }
  if (!tiersIntNumber.empty()) {
    const auto [lo, hi] = std::minmax_element(tiersIntNumber.begin(), tiersIntNumber.end());
    _minTier = *lo;
    _maxTier = *hi;
  }
}

void CharacterManager::AddPlayer() {
  const auto empty = std::find(tiers.begin(), tiers.end(), -1);
  if (empty == tiers.end()) return;
  *empty = 0;
  Apply();
  Save();
}

void CharacterManager::AddImproovePlayer() {
  const int largest =
      tiersIntNumber.empty() ? -1 : *std::max_element(tiersIntNumber.begin(), tiersIntNumber.end());
  const auto empty = std::find(tiers.begin(), tiers.end(), -1);
  if (empty == tiers.end()) return;
  const int offered = ImproovedTier(largest);
  if (offered < 0) return;
  *empty = offered;
  Apply();
  Save();
}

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
    if (camera && !camera->FollowObject) camera->FollowObject = &unit->GetTransform();
  }
}

// ---- the physics step -------------------------------------------------------------------------

void CharacterManager::FixedUpdate() {
  switch (GameController::GameState()) {
    case GameState::Run:
      RunStep(GetWorld().GetTime().fixedDeltaTime);
      break;
    case GameState::Fight:
      FightStep();
      break;
    case GameState::Grid:
      _speed = 0.0f;
      _speedK = 0.0f;
      break;
    case GameState::End:
      break;
  }
}

void CharacterManager::RunStep(float dt) {
  _speed = InputAdapter::InputZ * maxSpeed;
  _speedK = maxSpeed != 0.0f ? _speed / maxSpeed : 0.0f;
  // the move hint of the tutorial keys off this
  if (_speedK != 0.0f)
    inactiveTime = 0.0f;
  else
    inactiveTime += dt;

  for (size_t i = playersInGame.size(); i-- > 0;) {
    CharacterBase* unit = playersInGame[i].Get();
    if (!Alive(unit)) {
      playersInGame.erase(playersInGame.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (engine::Rigidbody* body = unit->rb.Get()) body->SetVelocity({0.0f, body->Velocity().y, _speed});
  }

  if (playersMoveAnigilate.empty()) return;
  // the lists may shrink while they are walked: a unit that moves up waits for the next step
  for (size_t i = 0; i < playersMoveAnigilate.size(); ++i)
    CheckCharacterInFight(playersMoveAnigilate[i].Get(), true);
  for (size_t i = 0; i < enemiesMoveAnigilate.size(); ++i)
    CheckCharacterInFight(enemiesMoveAnigilate[i].Get(), true);
}

void CharacterManager::FightStep() {
  CheckEnemyMid(-1.0f);
  for (size_t i = 0; i < playersFight.size(); ++i) CheckCharacterInFight(playersFight[i].Get(), false);
  for (size_t i = 0; i < enemiesOnFinishFight.size(); ++i)
    CheckCharacterInFight(enemiesOnFinishFight[i].Get(), false);
}

void CharacterManager::Face(CharacterBase& unit, const Vec3& point) {
  const Vec3 d = point - unit.GetTransform().Position();
  unit.GetTransform().SetLocalEulerAngles({0.0f, F::GetAngleOfVector(d.z, d.x), 0.0f});
}

void CharacterManager::CheckCharacterInFight(CharacterBase* unit, bool beforeFinish) {
  if (!Alive(unit)) return;
  CharacterBase* opponent = unit->Opponent();
  if (!opponent && !unit->CastleRef) return;
  if (opponent && opponent->CharacterState() == CharacterState::Dead) return;

  Vec3 target;
  if (opponent) {
    target = opponent->GetTransform().Position();
    Face(*unit, target);
  } else {
    engine::Transform* door = Castle::DoorFightPoint();
    if (!door) return;
    target = door->Position();
    if (engine::Transform* look = Castle::DoorLookPoint()) Face(*unit, look->Position());
  }
  const Vec3 offset = target - unit->GetTransform().Position();
  const float range = unit->IsBoss ? fightBossRange : fightRange;
  const float distance = glm::length(offset);
  if (distance > range) {
    if (unit->CharacterState() != CharacterState::Run) unit->SetCharacterState(CharacterState::Run);
    const float speed = unit->IsBoss   ? fightBossSpeed
                        : beforeFinish ? maxSpeed + fightSpeedAdditional
                                       : fightSpeed * _speedK;
    if (engine::Rigidbody* body = unit->rb.Get()) body->SetVelocity(offset / distance * speed);
    return;
  }
  if (beforeFinish) {
    // an enemy-zone pair annihilates
    if (opponent) opponent->Die();
    unit->Die();
    return;
  }
  if (unit->CharacterState() != CharacterState::Fight) unit->SetCharacterState(CharacterState::Fight);
}

// ---- input ------------------------------------------------------------------------------------

void CharacterManager::OnNeedMoveXAction(float neededDX) {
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
      dx = dx < 0.0f ? std::max(dx, -maxAllowedPosition - x) : std::min(dx, maxAllowedPosition - x);
    }
  }
  const float lean = F::GetAngleOfVector(_speed * GetWorld().GetTime().deltaTime, dx);
  for (auto& ref : playersInGame) {
    CharacterBase* unit = ref.Get();
    if (!unit) continue;
    engine::Transform& t = unit->GetTransform();
    t.SetPosition(t.Position() + Vec3(dx, 0.0f, 0.0f));
    t.SetLocalEulerAngles({0.0f, lean, 0.0f});
  }
}

// ---- the track --------------------------------------------------------------------------------

void CharacterManager::OnPlayerActivate(CharacterBase* unit) {
  if (!unit) return;
  playersInGame.emplace_back(unit);
  GameController::HapticLight();
  unit->GetTransform().SetParent(playersPool.Get(), true);
}

void CharacterManager::EnemyZoneActivate(EnemyZone* zone) {
  if (!zone) return;
  auto byZ = [](const CharacterBase* a, const CharacterBase* b) {
    return a->GetTransform().Position().z < b->GetTransform().Position().z;
  };
  _sortedPlayers.clear();
  for (const auto& ref : playersInGame)
    if (Alive(ref.Get())) _sortedPlayers.push_back(ref.Get());
  _sortedEnemies.clear();
  for (const auto& ref : zone->Enemies())
    if (Alive(ref.Get())) _sortedEnemies.push_back(ref.Get());
  if (_sortedPlayers.empty()) return;
  std::stable_sort(_sortedPlayers.begin(), _sortedPlayers.end(), byZ);
  std::stable_sort(_sortedEnemies.begin(), _sortedEnemies.end(), byZ);

  const size_t players = _sortedPlayers.size();
  for (size_t k = 0; k < _sortedEnemies.size(); ++k) {
    CharacterBase* enemy = _sortedEnemies[k];
    if (k < players) {
      // the k-th unit from the front meets the k-th nearest enemy
      CharacterBase* player = _sortedPlayers[players - 1 - k];
      player->SetOpponent(enemy);
      enemy->SetOpponent(player);
      RemoveFirst(playersInGame, player);
      playersMoveAnigilate.emplace_back(player);
    } else {
      // the rest chase the rearmost unit
      enemy->SetOpponent(_sortedPlayers.front());
    }
    enemiesMoveAnigilate.emplace_back(enemy);
  }
}

void CharacterManager::OnPlayerReachFight(CharacterBase* unit) {
  playersFight.emplace_back(unit);
  CheckAllInFight();
}

void CharacterManager::CheckAllInFight() {
  if (playersFight.size() == playersInGame.size()) StartRoutine(StartFightRoutine());
}

void CharacterManager::OnCharacterDeath(CharacterBase* unit) {
  // before the run nothing is won or lost
  if (!unit || GameController::GameState() == GameState::Grid) return;
  if (GameController::GameState() == GameState::Run) {
    if (!unit->IsPlayer) {
      RemoveFirst(enemiesMoveAnigilate, unit);
      if (GameController* game = GameController::Instance()) game->OnEnemyDeath();
      return;
    }
    RemoveFirst(playersInGame, unit);
    RemoveFirst(playersMoveAnigilate, unit);
    if (CountAlive(playersInGame) + CountAlive(playersMoveAnigilate) == 0) {
      LoseLogic();
      return;
    }
    CameraController* camera = CameraController::Instance();
    if (!camera) return;
    engine::Transform* followed = camera->FollowObject.Get();
    CharacterBase* followedUnit =
        followed ? followed->GetGameObject().GetComponent<CharacterBase>() : nullptr;
    const bool lost = !followed || (followedUnit && followedUnit->CharacterState() == CharacterState::Dead);
    if (lost && !playersInGame.empty())
      if (CharacterBase* first = playersInGame.front().Get()) camera->FollowObject = &first->GetTransform();
    return;
  }

  if (!unit->IsPlayer) {
    RemoveFirst(enemiesOnFinishFight, unit);
    if (GameController* game = GameController::Instance()) game->OnEnemyDeath();
    if (CountAlive(enemiesOnFinishFight) > 0) {
      for (size_t i = 0; i < playersFight.size(); ++i) ReCheckOpponents(playersFight[i].Get());
      return;
    }
    // the door is re-armed; the crowd turns to it once its last target is gone
    Castle::SetHealth(1.0f);
    Castle* castle = Castle::Instance();
    for (auto& ref : playersFight)
      if (CharacterBase* p = ref.Get()) p->CastleRef = castle;
    return;
  }
  RemoveFirst(playersFight, unit);
  if (CountAlive(playersFight) > 0) {
    for (size_t i = 0; i < enemiesOnFinishFight.size(); ++i) ReCheckOpponents(enemiesOnFinishFight[i].Get());
    return;
  }
  LoseLogic();
}

void CharacterManager::LoseLogic() {
  for (auto* list : {&enemiesOnFinishFight, &enemiesMoveAnigilate})
    for (auto& ref : *list)
      if (CharacterBase* enemy = ref.Get(); Alive(enemy)) enemy->SetCharacterState(CharacterState::Dance);
  if (GameController* game = GameController::Instance()) game->Lose();
}

// ---- the castle -------------------------------------------------------------------------------

bool CharacterManager::FirstDefenderIsBoss() const {
  const CharacterBase* first = enemiesOnFinishFight.empty() ? nullptr : enemiesOnFinishFight.front().Get();
  return first && first->IsBoss;
}

engine::Routine CharacterManager::StartFightRoutine() {
  GameController::SetGameState(GameState::Fight);
  if (CameraController* camera = CameraController::Instance()) camera->SetFight();
  for (auto& ref : playersFight)
    if (CharacterBase* unit = ref.Get(); unit && unit->rb) unit->rb->SetVelocity(Vec3(0.0f));

  const int start = StartCount();
  int n = start + (static_cast<int>(playersInGame.size()) - start) / 2;
  n = std::max(n, kMinCastleEnemies);
  const float fightTime = static_cast<float>(n) * kEnemyFightTimePerUnit + kEnemyFightTimeBase;

  SpawnEnemies(enemiesCount <= 0 ? n : enemiesCount);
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
    co_await engine::NextFrame{};
    if (shellRT && textRT) shellRT->SetSizeWithCurrentAnchors(0, textRT->Width() + addWidth);
    CheckEnemyMid(1.0f);
    if (Castle* castle = Castle::Instance()) castle->OpenDoor();
  }
  co_await engine::WaitSeconds{kDoorOpenWait};

  for (auto& ref : playersFight)
    if (CharacterBase* unit = ref.Get(); Alive(unit)) unit->SetCharacterState(CharacterState::Fight);
  _speedK = 1.0f;
  co_await engine::WaitSeconds{fightTime};

  if (!enemiesOnFinishFight.empty() && !FirstDefenderIsBoss())
    if (Castle* castle = Castle::Instance()) castle->CloseDoor();
}

void CharacterManager::SpawnEnemies(int enemyCount) {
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
    const Vec3 at = origin + Vec3((static_cast<float>(i % 2) - 0.5f) * enemiesStartOffset, 0.0f,
                                  static_cast<float>(i / 2) * enemiesStartOffset);
    engine::GameObject* go = GetWorld().Instantiate(*tmpl, at, facingCrowd, enemiesPool.Get());
    CharacterBase* enemy = go ? go->GetComponent<CharacterBase>() : nullptr;
    if (!enemy) {
      if (go) GetWorld().Destroy(go);
      continue;
    }
    go->SetName("Enemy " + std::to_string(i));
    if (enemyLayer >= 0) go->SetLayer(enemyLayer);
    const int tier =
        enemyTiers.empty()
            ? 0
            : enemyTiers[static_cast<size_t>(random.Range(0, static_cast<int>(enemyTiers.size())))];
    const int weaponTier = enemyWeaponTiers.empty() ? 0
                                                    : enemyWeaponTiers[static_cast<size_t>(random.Range(
                                                          0, static_cast<int>(enemyWeaponTiers.size())))];
    enemy->SetNewTier(tier, weaponTier);
    enemy->IsPlayer = false;
    if (enemy->CharacterVisual) enemy->CharacterVisual->Paint(enemyMat);
    enemiesOnFinishFight.emplace_back(enemy);
  }
}

void CharacterManager::ReCheckOpponents(CharacterBase* unit) {
  if (unit) {
    const auto& candidates = unit->IsPlayer ? enemiesOnFinishFight : playersFight;
    CharacterBase* chosen = Nearest(unit->GetTransform().Position(), candidates);
    if (!chosen && !candidates.empty()) chosen = candidates.front().Get();
    unit->SetOpponent(chosen);
    return;
  }
  // the start of the fight: first every unit without a living opponent takes its nearest defender,
  // then every defender without one takes its nearest unit
  for (auto& ref : playersFight) {
    CharacterBase* p = ref.Get();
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
  if (alive == 0) {
    enemyMid->GetGameObject().SetActive(false);
    return;
  }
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
  if (screen.z > 0.0f) enemyMidFollower->SetScreenPosition({screen.x, screen.y});
}

void CharacterManager::OnCastleDoorDestroyed() {
  StartRoutine(OnWinRoutine());
  GameController::SetGameState(GameState::End);
}

engine::Routine CharacterManager::OnWinRoutine() {
  _speedK = 1.0f;
  _speed = maxSpeed;

  // the strongest unit throws (the first one among equals); the others dance facing the camera
  CharacterBase* thrower = nullptr;
  for (auto& ref : playersFight)
    if (CharacterBase* p = ref.Get(); Alive(p) && (!thrower || p->Tier() > thrower->Tier())) thrower = p;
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
  const engine::Ref<CharacterBase> throwerRef(thrower);

  thrower->SetCharacterState(CharacterState::Run);
  if (thrower->rb) thrower->rb->SetKinematic(true);
  engine::Transform* runTo = Castle::PlayerRunPos();
  const Vec3 from = thrower->GetTransform().Position();
  const Vec3 to = runTo ? runTo->Position() : from;
  const float duration = _speed > 0.0f ? glm::distance(from, to) / _speed : 0.0f;
  for (float t = 0.0f; t < duration;) {
    thrower->GetTransform().SetPosition(from + (to - from) * (t / duration));
    co_await engine::NextFrame{};
    thrower = throwerRef.Get();
    if (!thrower) co_return;
    t += GetWorld().GetTime().deltaTime;
  }
  thrower->GetTransform().SetPosition(to);

  danceOthers();
  if (CameraController* camera = CameraController::Instance()) camera->SetWin();
  if (engine::Transform* throwAt = Castle::PlayerThrowPos())
    thrower->GetTransform().SetPosition(throwAt->Position());
  thrower->GetTransform().SetEulerAngles(kFacingCamera);
  thrower->Throw();
  co_await engine::WaitSeconds{kWinWait};

  if (GameController* game = GameController::Instance()) game->Win();
}
