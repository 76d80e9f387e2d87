#pragma once

#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Transform.h"
#include "game/core/BehaviourSingleton.h"

namespace engine {
class ParticleSystem;
}

// Spawns the short particle effects of the level at world positions, under one pool object. Every
// spawned copy is removed once its effect has played out; looping effects after kLoopingLifetime.
// An effect made of one-shot bursts alone (particle systems that neither loop, nor emit over time, nor
// act when they stop) is not destroyed but kept switched off under "VFXSpare" and played again by the
// next spawn of its template: it draws the same random numbers at the same moment as a new copy would.
class VFXManager : public BehaviourSingleton<VFXManager> {
 public:
  static constexpr float kLoopingLifetime = 5.0f;

  std::vector<engine::AssetRef<engine::Template>> hitEffects;
  engine::AssetRef<engine::Template> stepEffect;
  engine::AssetRef<engine::Template> deathPlayerEffect;
  engine::AssetRef<engine::Template> deathEnemyEffect;
  engine::AssetRef<engine::Template> winEffect;
  engine::AssetRef<engine::Template> mergeEffect;
  engine::Ref<engine::Transform> _VFXPool;

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
    f.Field("hitEffects", &VFXManager::hitEffects);
    f.Field("stepEffect", &VFXManager::stepEffect);
    f.Field("deathPlayerEffect", &VFXManager::deathPlayerEffect);
    f.Field("deathEnemyEffect", &VFXManager::deathEnemyEffect);
    f.Field("winEffect", &VFXManager::winEffect);
    f.Field("mergeEffect", &VFXManager::mergeEffect);
    f.Field("_VFXPool", &VFXManager::_VFXPool);
  }

  // The parent of every spawned effect: a root object "VFXPool", made on first use.
  engine::Transform* VFXPool();

  // Each spawns its effect at a world position (nothing without a registered manager or template).
  static void OnMerge(const engine::Vec3& position);
  static void OnStep(const engine::Vec3& position);
  // A random one of hitEffects; none while the list is empty.
  static void OnHit(const engine::Vec3& position);
  static void OnWin(const engine::Vec3& position);
  static void OnDeathPlayer(const engine::Vec3& position);
  static void OnDeathEnemy(const engine::Vec3& position);

  // The copy made or played again (null when nothing was spawned).
  engine::GameObject* Spawn(const engine::AssetRef<engine::Template>& effect, const engine::Vec3& position);

  // Puts the kept effects that have played out away.
  void Update() override;

 private:
  struct Kept {
    engine::Ref<engine::GameObject> go;
    const engine::Template* tmpl = nullptr;
    float lifetime = 0;
    double endsAt = 0;
    // where playing it again reads and writes (hints only, asked for ahead: never dereferenced)
    const void* hints[5] = {};
  };
  engine::Transform* Spare();
  engine::GameObject* Replay(const engine::Template* tmpl, const engine::Vec3& position);
  // Asks for what the next replay of the latest kept effect will touch: a crowd's steps come in
  // bursts of one effect per unit, each cold.
  void PrefetchNextReplay() const;
  static void Prefetch(const Kept& k);
  engine::Ref<engine::Transform> _spare;
  std::vector<Kept> _playing;                                     // kept effects still playing, under VFXPool
  std::vector<Kept> _idle;                                        // kept effects switched off under VFXSpare
  double _earliestEnd = std::numeric_limits<double>::infinity();  // of the effects in _playing
  std::vector<engine::ParticleSystem*> _systems;                  // scratch of Update
  std::vector<engine::Transform*> _leaving;                       // scratch of Update: put away
};
