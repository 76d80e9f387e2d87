/*
 * Writes a played level as JSON lines, one per event. Attach subscribes to deaths, pick-ups, gold
 * changes and enemy zones, and those callbacks write as things happen; AfterFrame, meant to run
 * once per frame, finds the rest by comparing the game's state with the last values seen. Gold
 * changes are queued and written after the death or frame events they came with. Attach has to
 * come first, since AfterFrame does nothing without a world.
 */
#include "app/Trace.h"

#include <cmath>
#include <ostream>

#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "game/combat/CharacterBase.h"
#include "game/combat/CharacterManager.h"
#include "game/combat/CrowdRules.h"
#include "game/combat/Detector.h"
#include "game/combat/EnemyZone.h"
#include "game/core/TempSaveLoad.h"
#include "game/flow/GameController.h"
#include "game/world/Castle.h"

namespace app {

namespace {

double Rounded(double v) {
  return std::round(v * 1000.0) / 1000.0;
}

const char* StateName(GameState s) {
  // The state is used as an index without a range check, so the enum's values must match the
  // positions in its name table.
  return engine::EnumNames<GameState>::names[static_cast<size_t>(s)];
}

// A negative tier is an empty cell: {0, -1, 2} counts as 2 units.
int UnitCount(const std::vector<int>& tiers) {
  int n = 0;
  for (int t : tiers) n += t >= 0;
  return n;
}

}  // namespace

// The callbacks capture this, so the object must stay at its address while the subscriptions live.
// Only zones that exist at this call are watched.
void Trace::Attach(engine::World& world) {
  world_ = &world;
  death_ = CharacterBase::DeathAction.Subscribe([this](CharacterBase* u) { OnDeath(u); });
  pickUp_ = CharacterBase::PlayerActivateAction.Subscribe([this](CharacterBase* u) { OnPickUp(u); });
  gold_ = GameController::GoldChanged.Subscribe([this] { OnGoldChanged(); });
  for (EnemyZone* zone : world.FindObjectsOfType<EnemyZone>()) {
    Detector* detector = zone->detector.Get();
    if (!detector) continue;
    const size_t index = zones_.size();
    zones_.push_back({zone, detector, {}});
    // The index stays right while zones_ grows; a reference to the element might not.
    zones_.back().subscription = detector->Detect.Subscribe([this, index] {
      if (EnemyZone* z = zones_[index].zone.Get()) OnZone(z);
    });
  }
  lastGold_ = TempSaveLoad::IsInitiated() ? TempSaveLoad::Gold() : 0;
  nlohmann::ordered_json fields{{"scene", world.Scenes().ActiveScene().Name()}, {"gold", lastGold_}};
  Write("load", std::move(fields));
}

void Trace::Write(const char* event, nlohmann::ordered_json fields) {
  nlohmann::ordered_json line{{"t", world_ ? Rounded(world_->GetTime().time) : 0.0},
                              {"frame", world_ ? world_->GetTime().frameCount : 0},
                              {"event", event}};
  // A field named t, frame or event would replace the common value.
  for (auto& [key, value] : fields.items()) line[key] = value;
  out_ << line.dump() << "\n";
}

void Trace::OnDeath(CharacterBase* unit) {
  if (!unit) return;
  const engine::Vec3 p = unit->GetTransform().Position();
  Write("death", {{"side", unit->IsPlayer ? "player" : "enemy"},
                  {"tier", unit->Tier()},
                  {"boss", unit->IsBoss},
                  {"name", unit->GetGameObject().Name()},
                  {"z", Rounded(p.z)}});
  // the crowd manager (subscribed first) has paid for the kill by now
  if (GameController::IsInitiated()) {
    const int kills = GameController::KillByLevel();
    // A death that leaves the kill count unchanged gets no kill line. The payment is the growth of
    // the level's kill coins since the last one: 30 to 45 gives paid 15.
    if (kills != lastKills_) {
      const int killGold = GameController::KillCoinByLevel();
      Write("kill", {{"kills", kills}, {"paid", killGold - lastKillGold_}});
      lastKills_ = kills;
      lastKillGold_ = killGold;
    }
  }
  FlushGold();
}

void Trace::OnPickUp(CharacterBase* unit) {
  if (!unit) return;
  const engine::Vec3 p = unit->GetTransform().Position();
  Write("pickup", {{"tier", unit->Tier()},
                   {"name", unit->GetGameObject().Name()},
                   {"x", Rounded(p.x)},
                   {"z", Rounded(p.z)}});
}

void Trace::OnGoldChanged() {
  // Only the balance is stored here; writing at once could put the gold line ahead of the death
  // that earned it.
  if (TempSaveLoad::IsInitiated()) pendingGold_.push_back(TempSaveLoad::Gold());
}

void Trace::FlushGold() {
  for (int gold : pendingGold_) {
    // Each change is measured from the balance before it: with 100 last, a queue of 110 and 125
    // gives changes of 10 and 15.
    Write("gold", {{"gold", gold}, {"change", gold - lastGold_}});
    lastGold_ = gold;
  }
  pendingGold_.clear();
}

void Trace::OnZone(EnemyZone* zone) {
  // the units of the crowd that the zone has just paired with its enemies
  int paired = 0;
  if (CharacterManager::IsInitiated())
    for (const auto& ref : CharacterManager::Instance()->playersMoveAnigilate) {
      const CharacterBase* unit = ref.Get();
      if (!CrowdRules::IsAlive(unit)) continue;
      for (const auto& enemy : zone->Enemies())
        if (enemy.Get() && enemy.Get() == unit->Opponent()) {
          ++paired;
          break;
        }
    }
  Write("zone", {{"name", zone->GetGameObject().Name()},
                 {"enemies", zone->Enemies().size()},
                 {"z", Rounded(zone->GetTransform().Position().z)},
                 {"units_paired", paired}});
}

void Trace::WatchGrid() {
  if (!CharacterManager::IsInitiated()) return;
  const std::vector<int>& tiers = CharacterManager::Instance()->tiers;
  if (tiers == lastTiers_) return;
  // Going from {1, 1, -1} to {2, -1, -1} drops the count from 2 to 1 and raises cell 0, so it is
  // written as a merge in cell 0 to tier 2. Cells that were empty are passed over, as a unit moved
  // there is no merge.
  if (!lastTiers_.empty() && tiers.size() == lastTiers_.size() &&
      UnitCount(tiers) == UnitCount(lastTiers_) - 1) {
    // one unit fewer: the cell whose tier went up holds the merged unit
    for (size_t i = 0; i < tiers.size(); ++i)
      if (tiers[i] > lastTiers_[i] && lastTiers_[i] >= 0) {
        Write("merge", {{"cell", i}, {"tier", tiers[i]}});
        break;
      }
  } else {
    Write("grid", {{"tiers", tiers}});
  }
  lastTiers_ = tiers;
}

void Trace::AfterFrame() {
  if (!world_ || !GameController::IsInitiated()) return;
  WatchGrid();
  const GameState state = GameController::GameState();
  if (static_cast<int>(state) != lastState_) {
    Write("phase", {{"state", StateName(state)}});
    lastState_ = static_cast<int>(state);
  }
  if (!doorBroken_ && Castle::IsInitiated() && Castle::Instance()->wasDestroyed) {
    doorBroken_ = true;
    Write("door");
  }
  // The result is polled every frame, so ended_ keeps the win or lose line to a single one.
  if (!ended_) {
    const LevelResult result = GameController::Result();
    if (result == LevelResult::Win) {
      ended_ = true;
      Write("win", {{"level", TempSaveLoad::LastComplitedLevel()},
                    {"kills", GameController::KillByLevel()},
                    {"gold_by_level", GameController::GoldByLevel()}});
    } else if (result == LevelResult::Lose) {
      ended_ = true;
      Write("lose",
            {{"kills", GameController::KillByLevel()}, {"gold_by_level", GameController::GoldByLevel()}});
    }
  }
  // Last, so that gold still queued follows this frame's other lines.
  FlushGold();
}

}  // namespace app
