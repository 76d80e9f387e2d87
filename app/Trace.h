#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"
#include "engine/scene/Object.h"

namespace engine {
class World;
}
class CharacterBase;
class Detector;
class EnemyZone;

namespace app {

// The event trace of a simulated level: one JSON object per line for every game event, each with the
// game time "t" and the frame. Events: "load" (the scene and the gold as it starts), "grid" (the
// grid's tiers when they first show and after any change that is not a merge), "merge", "phase",
// "pickup", "zone" (an enemy zone fired), "death" (side, tier, boss), "kill" (the kill count and the
// gold paid for it), "gold" (every change of the balance), "door" (the castle door broke), "win",
// "lose".
//
// It listens to the game's class-wide events (deaths, pick-ups, gold) and each zone's detector, and
// watches the rest after every frame (the phase, the grid's tiers, the castle's door, the end). Attach
// once the scene is loaded; the trace lets go of every event when destroyed, so destroy it before the
// world.
class Trace {
 public:
  explicit Trace(std::ostream& out) : out_(out) {}
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  void Attach(engine::World& world);
  void AfterFrame();

 private:
  void Write(const char* event, nlohmann::ordered_json fields = nlohmann::ordered_json::object());
  void OnDeath(CharacterBase* unit);
  void OnPickUp(CharacterBase* unit);
  void OnGoldChanged();
  void OnZone(EnemyZone* zone);
  void FlushGold();
  void WatchGrid();

  std::ostream& out_;
  engine::World* world_ = nullptr;
  engine::Subscription death_, pickUp_, gold_;
  struct ZoneHook {
    engine::Ref<EnemyZone> zone;
    engine::Ref<Detector> detector;
    engine::Subscription subscription;
  };
  std::vector<ZoneHook> zones_;

  int lastGold_ = 0;
  int lastKills_ = 0;
  int lastKillGold_ = 0;
  std::vector<int> pendingGold_;  // balances raised during a frame, written after what caused them
  int lastState_ = -1;
  std::vector<int> lastTiers_;
  bool doorBroken_ = false;
  bool ended_ = false;
};

}  // namespace app
