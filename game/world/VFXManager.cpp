#include "game/world/VFXManager.h"

#include <algorithm>
#include <limits>

#include "engine/core/Prefetch.h"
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

// An effect of one-shot bursts alone: it draws random numbers only when it is enabled.
bool Replayable(const engine::GameObject& go) {
  bool any = false;
  std::vector<const engine::GameObject*> stack{&go};
  while (!stack.empty()) {
    const engine::GameObject* o = stack.back();
    stack.pop_back();
    for (const auto& c : o->Components()) {
      if (c.get() == &o->GetTransform()) continue;
      const auto* ps = dynamic_cast<const engine::ParticleSystem*>(c.get());
      if (!ps || ps->looping || ps->emissionRate != 0 || ps->stopAction != engine::ParticleStopAction::None)
        return false;
      any = true;
    }
    for (const engine::Transform* child : o->GetTransform().Children())
      stack.push_back(&child->GetGameObject());
  }
  return any;
}

VFXManager* Registered() {
  return VFXManager::IsInitiated() ? VFXManager::Instance() : nullptr;
}
}  // namespace

engine::Transform* VFXManager::VFXPool() {
  if (!_VFXPool) _VFXPool = &GetWorld().CreateObject("VFXPool")->GetTransform();
  return _VFXPool.Get();
}

engine::Transform* VFXManager::Spare() {
  if (!_spare) {
    engine::GameObject* spare = GetWorld().CreateObject("VFXSpare");
    spare->SetActive(false);
    _spare = &spare->GetTransform();
  }
  return _spare.Get();
}

engine::GameObject* VFXManager::Replay(const engine::Template* tmpl, const engine::Vec3& position) {
  for (size_t i = _idle.size(); i-- > 0;) {
    if (_idle[i].tmpl != tmpl) continue;
    Kept kept = std::move(_idle[i]);
    _idle.erase(_idle.begin() + static_cast<std::ptrdiff_t>(i));
    engine::GameObject* go = kept.go.Get();
    if (!go) continue;
    engine::Transform& t = go->GetTransform();
    t.SetParent(VFXPool(), false);
    t.SetPositionAndRotation(position, engine::Quat(1, 0, 0, 0));
    go->SetActive(true);  // the bursts play on enabling, as on a new copy's creation
    kept.endsAt = GetWorld().GetTime().time + kept.lifetime;
    _earliestEnd = std::min(_earliestEnd, kept.endsAt);
    _playing.push_back(std::move(kept));
    PrefetchNextReplay();
    return go;
  }
  return nullptr;
}

engine::GameObject* VFXManager::Spawn(const engine::AssetRef<engine::Template>& effect,
                                      const engine::Vec3& position) {
  const engine::Template* tmpl = effect.Get();
  if (!tmpl) return nullptr;
  if (engine::GameObject* again = Replay(tmpl, position)) return again;
  engine::GameObject* go = GetWorld().Instantiate(*tmpl, position, engine::Quat(1, 0, 0, 0), VFXPool());
  if (!go) return nullptr;
  const float lifetime = Lifetime(*go);
  if (Replayable(*go)) {
    const double endsAt = GetWorld().GetTime().time + lifetime;
    _earliestEnd = std::min(_earliestEnd, endsAt);
    Kept kept{go, tmpl, lifetime, endsAt};
    kept.hints[0] = go;
    kept.hints[1] = go->LivenessToken();
    kept.hints[2] = &go->GetTransform();
    if (const auto* ps = go->GetComponent<engine::ParticleSystem>()) {
      kept.hints[3] = ps;
      kept.hints[4] = ps->Particles().data();
    }
    _playing.push_back(std::move(kept));
  } else
    GetWorld().Destroy(go, lifetime);
  return go;
}

void VFXManager::Prefetch(const Kept& k) {
  // the object and its handle block, the transform's pose and place in the tree, the particle
  // system's settings and state (its first three lines) and its particles
  for (const void* at : k.hints)
    if (at) engine::PrefetchForWrite(at);
  for (const int i : {0, 2, 3})
    if (const char* at = static_cast<const char*>(k.hints[i])) {
      engine::PrefetchForWrite(at + 64);
      if (i != 0) engine::PrefetchForWrite(at + 128);
    }
}

void VFXManager::PrefetchNextReplay() const {
  if (!_idle.empty()) Prefetch(_idle.back());
}

void VFXManager::Update() {
  const double now = GetWorld().GetTime().time;
  if (_earliestEnd > now) return;  // nothing has played out yet
  // one pass that keeps the order of both lists: the effects still playing close up in place
  double earliest = std::numeric_limits<double>::infinity();
  size_t kept = 0;
  constexpr size_t kPrefetchAhead = 4;  // the effects put away lie scattered over the heap
  for (size_t i = 0; i < _playing.size(); ++i) {
    if (i + kPrefetchAhead < _playing.size() && _playing[i + kPrefetchAhead].endsAt <= now)
      Prefetch(_playing[i + kPrefetchAhead]);
    Kept& k = _playing[i];
    if (k.endsAt > now) {
      earliest = std::min(earliest, k.endsAt);
      if (kept != i) _playing[kept] = std::move(k);
      ++kept;
      continue;
    }
    engine::GameObject* go = k.go.Get();
    if (!go) continue;
    go->SetActive(false);
    _systems.clear();
    go->GetComponentsInChildren(_systems, true);
    for (engine::ParticleSystem* ps : _systems) ps->Stop(true);
    _leaving.push_back(&go->GetTransform());
    _idle.push_back(std::move(k));
  }
  _playing.erase(_playing.begin() + static_cast<std::ptrdiff_t>(kept), _playing.end());
  _earliestEnd = earliest;
  // switched off under an inactive parent: the move runs no hooks, and the pool's list closes up once
  if (_leaving.empty()) return;
  engine::Transform::SetParentOfAll(_leaving, Spare(), false);
  _leaving.clear();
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
