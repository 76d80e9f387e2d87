#include "game/world/VFXManager.h"

#include <algorithm>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace {
// How long a spawned effect lives: its longest one-shot particle system's cycle plus the particles'
// longest life.
float Lifetime(const engine::GameObject& go) {
  float longest = 0.0f;
  for (const engine::ParticleSystem* ps : go.GetComponentsInChildren<engine::ParticleSystem>(true)) {
    const float life = ps->looping ? VFXManager::kLoopingLifetime : ps->duration + ps->startLifetime.max;
    longest = std::max(longest, life);
  }
  return longest > 0.0f ? longest : VFXManager::kLoopingLifetime;
}

VFXManager* Registered() {
  return VFXManager::IsInitiated() ? VFXManager::Instance() : nullptr;
}
}  // namespace

engine::Transform* VFXManager::VFXPool() {
  if (!_VFXPool) _VFXPool = &GetWorld().CreateObject("VFXPool")->GetTransform();
  return _VFXPool.Get();
}

engine::GameObject* VFXManager::Spawn(const engine::AssetRef<engine::Template>& effect,
                                      const engine::Vec3& position) {
  const engine::Template* tmpl = effect.Get();
  if (!tmpl) return nullptr;
  engine::GameObject* go = GetWorld().Instantiate(*tmpl, position, engine::Quat(1, 0, 0, 0), VFXPool());
  if (go) GetWorld().Destroy(go, Lifetime(*go));
  return go;
}

void VFXManager::OnMerge(const engine::Vec3& position) {
  if (VFXManager* m = Registered()) m->Spawn(m->mergeEffect, position);
}
void VFXManager::OnStep(const engine::Vec3& position) {
  if (VFXManager* m = Registered()) m->Spawn(m->stepEffect, position);
}
void VFXManager::OnHit(const engine::Vec3& position) {
  VFXManager* m = Registered();
  if (!m || m->hitEffects.empty()) return;
  const int last = static_cast<int>(m->hitEffects.size());
  m->Spawn(m->hitEffects[static_cast<size_t>(m->GetWorld().GetRandom().Range(0, last))], position);
}
void VFXManager::OnWin(const engine::Vec3& position) {
  if (VFXManager* m = Registered()) m->Spawn(m->winEffect, position);
}
void VFXManager::OnDeathPlayer(const engine::Vec3& position) {
  if (VFXManager* m = Registered()) m->Spawn(m->deathPlayerEffect, position);
}
void VFXManager::OnDeathEnemy(const engine::Vec3& position) {
  if (VFXManager* m = Registered()) m->Spawn(m->deathEnemyEffect, position);
}
