#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/combat/CharacterBase.h"
#include "game/combat/EnemyData.h"
#include "game/core/BehaviourSingleton.h"

class EnemyZone;

// Owns every unit of a level. The roster: the tiers of the merge grid, stored under the "Tier " keys,
// the grid's units built from them, bought units and merges. The run: the crowd driven by the finger,
// units picked up on the track, enemy zones whose enemies annihilate with the crowd one for one. The
// castle: the fight against its defenders (or its boss), the door, the win routine and the loss.
class CharacterManager : public BehaviourSingleton<CharacterManager> {
 public:
  // Prefix of the stored key of each grid cell ("Tier 0", "Tier 1", ...).
  static constexpr std::string_view KEY_Save = "Tier ";
  static constexpr int kCellsBeforeBonus = 9;
  static constexpr int kCellsWithBonus = 12;
  static constexpr int kLevelsForBonusCells = 30;

  // ---- roster ----
  // Tier of the unit on each grid cell, -1 for an empty cell.
  std::vector<int> tiers;
  // The cells of a new player: a tier-0 unit on cell 1, the rest empty.
  std::vector<int> defaultTiers;
  // The unit standing on each cell.
  std::vector<engine::Ref<CharacterBase>> playersOnStart;
  // The tier of every unit Apply created in this scene, in creation order.
  std::vector<int> tiersIntNumber;

  // Copied for every grid unit and every castle enemy.
  engine::AssetRef<engine::Template> unitTemplate;
  // Parent of grid units and of units picked up on the track.
  engine::Ref<engine::Transform> playersPool;
  // Tier looks, index = tier; weapon effects, index = weapon tier (an entry may be empty).
  std::vector<engine::AssetRef<engine::Template>> TierTemplates;
  std::vector<engine::AssetRef<engine::Template>> WeaponEffectTemplates;
  // The look of enemies and bosses.
  engine::AssetRef<engine::Material> enemyMat;
  // The object thrown in the win routine and the velocity change it gets.
  engine::Vec3 throwForce{0.0f};
  engine::AssetRef<engine::Template> throwTemplate;

  // ---- run and fight (scene data) ----
  float maxSpeed = 0.0f;            // forward speed at full drive
  float gameFieldWidth = 0.0f;      // sideways travel of a drag across the whole screen
  float maxAllowedPosition = 0.0f;  // no running unit is moved beyond x = +-this
  float fightSpeed = 0.0f;          // approach speed in the castle fight (times SpeedK)
  float fightRange = 0.0f;          // at or below this distance a unit has reached its target
  float fightBossSpeed = 0.0f;      // the same two for the boss
  float fightBossRange = 0.0f;
  float fightSpeedAdditional = 0.0f;  // added to maxSpeed for pairs running at each other in a zone
  // Castle enemies; 0 or less: as many as the crowd's size measure. At most kMaxEnemiesCount.
  int enemiesCount = -1;
  static constexpr int kMaxEnemiesCount = 1000;
  float enemiesStartOffset = 0.0f;  // spacing of the spawned castle enemies
  engine::Ref<engine::Transform> enemiesPool;
  // The level's boss: when set, the only castle enemy.
  engine::Ref<CharacterBase> boss;
  // The name label over the castle's defenders: a point in the world that follows their centre, the
  // screen element kept at that point's screen position, the name, the flag, the text box and the
  // background box (text width + addWidth wide).
  engine::Ref<engine::Transform> enemyMid;
  engine::Ref<engine::RectTransform> enemyMidFollower;
  engine::Ref<engine::Text> enemyNameText;
  engine::Ref<engine::Image> enemyFlag;
  engine::Ref<engine::RectTransform> textRT;
  engine::Ref<engine::RectTransform> shellRT;
  float addWidth = 0.0f;
  engine::Vec3 enemyMidOffset{0.0f};
  std::vector<EnemyData> enemyDatas;
  // Drawn for castle enemies: tier 1 one time in six; weapon tiers 0 and 1 at even odds.
  std::vector<int> enemyTiers{0, 0, 0, 0, 0, 1};
  std::vector<int> enemyWeaponTiers{0, 0, 1, 1};

  // ---- run and fight (state) ----
  // Seconds of the run without drive, and after how many the move hint is due.
  float inactiveTime = 0.0f;
  float inactiveTimeForTutor = 2.0f;
  // The running crowd, driven by the finger.
  std::vector<engine::Ref<CharacterBase>> playersInGame;
  // Units running at their opponents in enemy zones.
  std::vector<engine::Ref<CharacterBase>> playersMoveAnigilate;
  std::vector<engine::Ref<CharacterBase>> enemiesMoveAnigilate;
  // Player units that reached the finish, in order of arrival.
  std::vector<engine::Ref<CharacterBase>> playersFight;
  // The castle's living defenders (spawned enemies or the boss).
  std::vector<engine::Ref<CharacterBase>> enemiesOnFinishFight;

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
    f.Field("unitTemplate", &CharacterManager::unitTemplate);
    f.Field("playersPool", &CharacterManager::playersPool);
    f.Field("TierTemplates", &CharacterManager::TierTemplates);
    f.Field("WeaponEffectTemplates", &CharacterManager::WeaponEffectTemplates);
    f.Field("enemyMat", &CharacterManager::enemyMat);
    f.Field("throwForce", &CharacterManager::throwForce);
    f.Field("ThrowTemplate", &CharacterManager::throwTemplate);
    f.Field("maxSpeed", &CharacterManager::maxSpeed);
    f.Field("gameFieldWidth", &CharacterManager::gameFieldWidth);
    f.Field("maxAllowedPosition", &CharacterManager::maxAllowedPosition);
    f.Field("fightSpeed", &CharacterManager::fightSpeed);
    f.Field("fightRange", &CharacterManager::fightRange);
    f.Field("fightBossSpeed", &CharacterManager::fightBossSpeed);
    f.Field("fightBossRange", &CharacterManager::fightBossRange);
    f.Field("fightSpeedAdditional", &CharacterManager::fightSpeedAdditional);
    f.Field("enemiesCount", &CharacterManager::enemiesCount);
    f.Field("enemiesStartOffset", &CharacterManager::enemiesStartOffset);
    f.Field("enemiesPool", &CharacterManager::enemiesPool);
    f.Field("boss", &CharacterManager::boss);
    f.Field("enemyMid", &CharacterManager::enemyMid);
    f.Field("enemyMidFollower", &CharacterManager::enemyMidFollower);
    f.Field("enemyNameText", &CharacterManager::enemyNameText);
    f.Field("enemyFlag", &CharacterManager::enemyFlag);
    f.Field("textRT", &CharacterManager::textRT);
    f.Field("shellRT", &CharacterManager::shellRT);
    f.Field("addWidth", &CharacterManager::addWidth);
    f.Field("enemyMidOffset", &CharacterManager::enemyMidOffset);
    f.Field("enemyDatas", &CharacterManager::enemyDatas);
  }

  // The highest tier and weapon tier: from the scene's lists when a crowd manager is registered.
  static int MAX_Tier() {
    return IsInitiated() ? static_cast<int>(Instance()->TierTemplates.size()) - 1 : 12;
  }
  static int MAX_WeaponTier() {
    return IsInitiated() ? static_cast<int>(Instance()->WeaponEffectTemplates.size()) - 1 : 10;
  }

  // The scene's enemy material, throw template and throw force (empty / zero without a crowd manager).
  static engine::AssetRef<engine::Material> EnemyMat() {
    CharacterManager* self = Instance();
    return self ? self->enemyMat : engine::AssetRef<engine::Material>{};
  }
  static const engine::Template* ThrowTemplate() {
    CharacterManager* self = Instance();
    return self ? self->throwTemplate.Get() : nullptr;
  }
  static engine::Vec3 ThrowForce() {
    CharacterManager* self = Instance();
    return self ? self->throwForce : engine::Vec3(0.0f);
  }

  // The crowd's forward speed (world units per second) and its share of the full speed (0 to 1), read
  // by every unit every physics step; both 0 without a registered crowd manager.
  static float Speed() { return IsInitiated() ? Instance()->_speed : 0.0f; }
  static void SetSpeed(float value) {
    if (IsInitiated()) Instance()->_speed = value;
  }
  static float SpeedK() { return IsInitiated() ? Instance()->_speedK : 0.0f; }
  static void SetSpeedK(float value) {
    if (IsInitiated()) Instance()->_speedK = value;
  }

  // ---- roster ----
  // Cells whose tier is 0 or more.
  int StartCount() const;
  const std::vector<int>& TiersIntNumber() const { return tiersIntNumber; }
  int MinTier() const { return _minTier; }
  int MaxTier() const { return _maxTier; }
  int GetCharacterOnGridCount() const { return static_cast<int>(tiersIntNumber.size()); }
  // Living units of the crowd on the track: running, or on their way to an enemy of a zone.
  int CrowdOnTrack() const;
  // The tier of the improved unit offered when the largest tier created so far is `largestTier`; -1
  // when none is offered.
  static int ImproovedTier(int largestTier);

  // Registers the units the level scene placed and builds the grid from the store.
  void Initiate();
  void Load();
  void Save();
  // Makes the grid's units match `tiers`.
  void Apply();
  // A tier-0 unit on the first empty cell (nothing on a full grid).
  void AddPlayer();
  // An improved unit on the first empty cell (nothing on a full grid or when none is offered).
  void AddImproovePlayer();
  // Copies the cells' units and tiers into the roster and saves them (after every drop on the grid).
  void OnChangeTiers();
  // Turns the grid's units into the running crowd.
  void StartRun();

  // ---- run and fight ----
  void OnNeedMoveXAction(float neededDX);
  void OnPlayerActivate(CharacterBase* unit);
  void OnPlayerReachFight(CharacterBase* unit);
  void OnCharacterDeath(CharacterBase* unit);
  // Pairs the zone's enemies with the front of the crowd.
  void EnemyZoneActivate(EnemyZone* zone);
  // Starts the win routine and ends the level.
  void OnCastleDoorDestroyed();

  // Drives a unit towards its target, or lets it strike (or, before the finish, annihilate) in range.
  void CheckCharacterInFight(CharacterBase* unit, bool beforeFinish);
  // The nearest living opponent for `unit`; with null, the fight's first matching of both sides.
  void ReCheckOpponents(CharacterBase* unit);
  // Moves the label towards the defenders' centre by k (0..1; -1: the physics step's share).
  void CheckEnemyMid(float k);
  void SpawnEnemies(int enemyCount);
  void CheckAllInFight();
  void LoseLogic();
  engine::Routine StartFightRoutine();
  engine::Routine OnWinRoutine();

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  void RunStep(float dt);
  void FightStep();
  // Turns a unit about y to face a world point (local rotation).
  static void Face(CharacterBase& unit, const engine::Vec3& point);
  bool FirstDefenderIsBoss() const;

  float _speed = 0.0f;
  float _speedK = 0.0f;
  bool _fightStarted = false;
  int _minTier = 0;
  int _maxTier = 0;
  engine::Subscription _onMoveX, _onActivate, _onFinish, _onDeath;
  // reused by EnemyZoneActivate
  std::vector<CharacterBase*> _zonePlayers, _zoneEnemies;
  std::vector<float> _playerDepths, _enemyDepths;
};
