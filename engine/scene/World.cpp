#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/StoredSettings.h"
#include "engine/routines/Scheduler.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Project.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Type.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {
World* gCurrent = nullptr;
}

World* World::Current() {
  return gCurrent;
}

World::World(WorldConfig config) : config_(std::move(config)), random_(config_.seed) {
  RegisterEngineTypes();
  assets_ = std::make_unique<Assets>(config_.assetsDir);
  if (!config_.assetsDir.empty()) {
    std::vector<DataError> errors;
    project_ = Project::Load(config_.assetsDir / "project.json", errors);
    for (const auto& e : errors) Log::Error(e.ToString());
  } else {
    project_ = std::make_unique<Project>();
  }
  time_.fixedDeltaTime = project_->FixedStep();
  scheduler_ = std::make_unique<Scheduler>(*this);
  tweens_ = std::make_unique<TweenManager>();
  scenes_ = std::make_unique<SceneManager>(*this);
  previousCurrent_ = gCurrent;
  gCurrent = this;
}

World::~World() {
  shuttingDown_ = true;
  tweens_->Clear();  // no callbacks into a world that is going away
  scheduler_->Clear();
  // destroy every object, last created first; hooks still run so components can let go of systems
  while (!roots_.empty()) DestroyNow(*roots_.back());
  scenes_.reset();
  systems_.clear();
  if (gCurrent == this) gCurrent = previousCurrent_;
}

StoredSettings& World::Settings() {
  if (settings_) return *settings_;
  if (!ownSettings_) ownSettings_ = StoredSettings::OpenInMemory();
  return *ownSettings_;
}

// ---- creation ---------------------------------------------------------------------------------

GameObject* World::CreateStagedObject(std::string name, Transform* parent) {
  auto* go = new GameObject(*this, std::move(name));
  go->staged_ = true;
  go->transform_ = static_cast<Transform*>(go->Attach(std::make_unique<Transform>(), nullptr, false));
  if (parent) {
    go->transform_->parent_ = parent;
    parent->children_.push_back(go->transform_);
    go->scene_ = parent->GetGameObject().scene_;
  } else {
    roots_.push_back(go);
    go->scene_ = scenes_ ? scenes_->SceneForNewObjects() : nullptr;
  }
  return go;
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
  GameObject* go = CreateStagedObject(std::move(name), parent);
  Wake(*go);
  return go;
}

void World::Wake(GameObject& root) {
  WakeAll({&root});
}

void World::WakeAll(const std::vector<GameObject*>& roots) {
  // 1. unstage the trees and mark what is active, so that every hook below sees the whole tree(s)
  //    as they will be (a search from an early Awake finds objects whose Awake has not run yet)
  std::vector<GameObject*> stack;
  for (GameObject* root : roots) {
    Transform* parent = root->transform_->Parent();
    const bool parentActive = parent ? parent->GetGameObject().ActiveInHierarchy() : true;
    stack.push_back(root);
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      g->staged_ = false;
      const bool pActive =
          g == root ? parentActive : g->transform_->Parent()->GetGameObject().activeInHierarchy_;
      g->activeInHierarchy_ = g->activeSelf_ && pActive;
      for (Transform* c : g->transform_->children_) stack.push_back(&c->GetGameObject());
    }
  }
  // 2. hooks, object by object in hierarchy order; hooks may change what is active as they go
  std::vector<Ref<GameObject>> order;
  for (GameObject* root : roots) {
    stack.push_back(root);
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      order.emplace_back(g);
      const auto& children = g->transform_->children_;
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->GetGameObject());
    }
  }
  for (auto& ref : order) {
    GameObject* g = ref.Get();
    if (!g || !g->activeInHierarchy_ || (g->awoken_ && AllAwake(*g))) continue;
    RunActivationHooks(*g);
  }
}

bool World::AllAwake(const GameObject& go) const {
  for (const auto& c : go.components_)
    if (!c->awoken_ && !c->destroyed_) return false;
  return true;
}

void World::RunActivationHooks(GameObject& go) {
  go.awoken_ = true;
  // components may be added by these hooks: iterate by index
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Component* c = go.components_[i].get();
    if (c->destroyed_ || !go.activeInHierarchy_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (auto* b = dynamic_cast<Behaviour*>(c))
      if (b->enabled_ && !b->enabledCalled_ && !b->destroyed_ && go.activeInHierarchy_) OnEnableBehaviour(*b);
  }
  for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->OnActiveChanged(go);
}

void World::RegisterComponent(Component& c) {
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    b->slot_ = behaviours_.size();
    behaviours_.push_back(b);
  }
}

void World::OnEnableBehaviour(Behaviour& b) {
  b.enabledCalled_ = true;
  b.OnEnable();
  if (!b.started_ && !b.startQueued_ && b.enabledCalled_) {
    b.startQueued_ = true;
    pendingStarts_.push_back(&b);
  }
}

void World::OnDisableBehaviour(Behaviour& b, bool objectDeactivated) {
  b.enabledCalled_ = false;
  b.OnDisable();
  if (objectDeactivated) scheduler_->StopAll(&b, true);
}

void World::UpdateActive(GameObject& go, bool parentActive) {
  if (go.staged_) return;
  const bool now = go.activeSelf_ && parentActive;
  if (now == go.activeInHierarchy_) return;
  go.activeInHierarchy_ = now;
  if (now) {
    RunActivationHooks(go);
  } else {
    for (size_t i = 0; i < go.components_.size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(go.components_[i].get())) {
        if (b->enabledCalled_)
          OnDisableBehaviour(*b, true);
        else
          scheduler_->StopAll(b, true);  // a disabled behaviour's routines stop with its object too
      }
    for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->OnActiveChanged(go);
  }
  // a hook may have flipped this object again; children follow what it is now
  const bool childParentActive = go.activeInHierarchy_;
  const auto children = go.transform_->children_;
  for (Transform* c : children) UpdateActive(c->GetGameObject(), childParentActive);
}

void World::NotifyLayerChanged(GameObject& go) {
  for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->OnLayerChanged(go);
}

void World::DetachFromRoots(GameObject& go) {
  // from the end: roots are mostly destroyed last first (worlds, scenes, validation)
  auto it = std::find(roots_.rbegin(), roots_.rend(), &go);
  if (it != roots_.rend()) roots_.erase(std::next(it).base());
}

void World::MoveToScene(GameObject& root, Scene* scene) {
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->scene_ = scene;
    for (Transform* c : g->transform_->children_) stack.push_back(&c->GetGameObject());
  }
}

void World::DontDestroyOnLoad(GameObject& go) {
  if (go.transform_->Parent()) {
    Log::Warning("DontDestroyOnLoad only works for root objects: " + go.Name());
    return;
  }
  go.dontDestroyOnLoad_ = true;
  MoveToScene(go, &scenes_->DontDestroyOnLoadScene());
}

// ---- copies -----------------------------------------------------------------------------------

GameObject* World::CopyTree(const GameObject& original, Transform* parent, CopyContext& ctx) {
  GameObject* copy = CreateStagedObject(original.name_, parent);
  ctx.map[&original] = copy;
  ctx.map[original.transform_] = copy->transform_;
  copy->tag_ = original.tag_;
  copy->layer_ = original.layer_;
  copy->activeSelf_ = original.activeSelf_;
  copy->transform_->localPosition_ = original.transform_->localPosition_;
  copy->transform_->localRotation_ = original.transform_->localRotation_;
  copy->transform_->localScale_ = original.transform_->localScale_;
  copy->transform_->MarkDirty();
  for (const auto& c : original.components_) {
    if (c.get() == original.transform_ || c->destroyed_) continue;
    if (!c->type_) {
      Log::Warning("copy of " + original.name_ + " skips a component type that is not registered");
      continue;
    }
    Component* nc = copy->Attach(c->type_->create(), c->type_, false);
    ctx.map[c.get()] = nc;
  }
  for (Transform* child : original.transform_->children_)
    if (child->GetGameObject().IsAlive()) CopyTree(child->GetGameObject(), copy->transform_, ctx);
  return copy;
}

void World::CopyComponents(const GameObject& original, CopyContext& ctx) {
  for (const auto& c : original.components_) {
    auto it = ctx.map.find(c.get());
    if (it == ctx.map.end() || c.get() == original.transform_) continue;
    auto* nc = static_cast<Component*>(it->second);
    const TypeInfo& type = *c->type_;
    for (const auto& f : type.fields) f.copy(type.raw(c.get()), type.raw(nc), ctx);
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) static_cast<Behaviour*>(nc)->enabled_ = b->enabled_;
  }
  for (Transform* child : original.transform_->children_) {
    if (ctx.map.count(&child->GetGameObject())) CopyComponents(child->GetGameObject(), ctx);
  }
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
  CopyContext ctx;
  GameObject* copy = CopyTree(original, parent, ctx);
  CopyComponents(original, ctx);
  if (!parent) copy->scene_ = scenes_->SceneForNewObjects();
  MoveToScene(*copy, parent ? parent->GetGameObject().scene_ : scenes_->SceneForNewObjects());
  Wake(*copy);
  return copy;
}

GameObject* World::Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
  CopyContext ctx;
  GameObject* copy = CopyTree(original, parent, ctx);
  CopyComponents(original, ctx);
  MoveToScene(*copy, parent ? parent->GetGameObject().scene_ : scenes_->SceneForNewObjects());
  copy->transform_->SetPositionAndRotation(position, rotation);
  Wake(*copy);
  return copy;
}

GameObject* World::Instantiate(const Template& tmpl, Transform* parent) {
  std::vector<DataError> errors;
  GameObject* go = SceneLoader::BuildTemplate(*this, tmpl, parent, errors);
  if (!errors.empty()) {
    for (const auto& e : errors) Log::Error(e.ToString());
    if (go) DestroyImmediate(go);
    return nullptr;
  }
  Wake(*go);
  return go;
}

GameObject* World::Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
  std::vector<DataError> errors;
  GameObject* go = SceneLoader::BuildTemplate(*this, tmpl, parent, errors);
  if (!errors.empty()) {
    for (const auto& e : errors) Log::Error(e.ToString());
    if (go) DestroyImmediate(go);
    return nullptr;
  }
  go->transform_->SetPositionAndRotation(position, rotation);
  Wake(*go);
  return go;
}

GameObject* World::InstantiateTemplate(std::string_view templateName, Transform* parent) {
  std::vector<DataError> errors;
  auto tmpl = assets_->Get<Template>(templateName, &errors);
  if (!tmpl) {
    for (const auto& e : errors) Log::Error(e.ToString());
    if (errors.empty()) Log::Error("unknown template \"" + std::string(templateName) + "\"");
    return nullptr;
  }
  return Instantiate(*tmpl, parent);
}

// ---- destruction ------------------------------------------------------------------------------

void World::Destroy(Object* target, float delaySeconds) {
  if (!target) return;
  if (delaySeconds > 0.0f) {
    delayedDestroys_.push_back({Ref<Object>(target), time_.time + delaySeconds});
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(target)) {
    if (go->destroyPending_) return;
    go->destroyPending_ = true;
  } else if (auto* c = dynamic_cast<Component*>(target)) {
    if (c->destroyed_) return;
    if (dynamic_cast<Transform*>(c)) {
      Log::Error("a Transform cannot be destroyed; destroy its object instead");
      return;
    }
    c->destroyed_ = true;
  }
  destroyQueue_.push_back(Ref<Object>(target));
}

void World::DestroyImmediate(Object* target) {
  if (!target) return;
  if (auto* go = dynamic_cast<GameObject*>(target))
    DestroyNow(*go);
  else if (auto* c = dynamic_cast<Component*>(target))
    DestroyComponentNow(*c);
}

void World::DestroyComponentNow(Component& c) {
  if (dynamic_cast<Transform*>(&c)) return;
  GameObject& go = c.GetGameObject();
  c.destroyed_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    if (b->enabledCalled_) {
      b->enabledCalled_ = false;
      b->OnDisable();
    }
    scheduler_->StopAll(b, false);
  }
  if (c.awoken_) c.OnDestroy();
  if (auto* b = dynamic_cast<Behaviour*>(&c)) ForgetBehaviour(*b);
  auto it = std::find_if(go.components_.begin(), go.components_.end(),
                         [&](const auto& p) { return p.get() == &c; });
  if (it != go.components_.end()) go.components_.erase(it);  // frees c
}

void World::DestroyNow(GameObject& root) {
  // 1. disable hooks for everything that was running
  if (root.activeInHierarchy_) {
    root.activeSelf_ = false;  // the tree is going away: it reads as inactive from here
    UpdateActive(root, false);
  }
  // 2. destroy hooks, object by object (its components, then its children), then free the tree
  std::vector<GameObject*> order;
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->destroyPending_ = true;
    order.push_back(g);
    for (auto it = g->transform_->children_.rbegin(); it != g->transform_->children_.rend(); ++it)
      stack.push_back(&(*it)->GetGameObject());
  }
  for (GameObject* g : order) {
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      c->destroyed_ = true;
      if (auto* b = dynamic_cast<Behaviour*>(c)) scheduler_->StopAll(b, false);
      if (c->awoken_) {
        c->awoken_ = false;
        c->OnDestroy();
      }
    }
    for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->OnObjectDestroyed(*g);
  }
  // 3. unlink and free, children first
  if (Transform* parent = root.transform_->parent_) {
    auto& siblings = parent->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), root.transform_));
    root.transform_->parent_ = nullptr;
  } else {
    DetachFromRoots(root);
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject* g = *it;
    for (auto& c : g->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) ForgetBehaviour(*b);
    g->transform_->children_.clear();
    delete g;
  }
}

void World::ProcessDestroyQueue() {
  // delayed destructions that are due join the queue
  for (size_t i = 0; i < delayedDestroys_.size();) {
    if (time_.time + 1e-7 >= delayedDestroys_[i].at) {
      if (Object* o = delayedDestroys_[i].target.Get()) Destroy(o);
      delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  while (!destroyQueue_.empty()) {
    std::vector<Ref<Object>> batch;
    batch.swap(destroyQueue_);
    for (auto& r : batch) {
      Object* o = r.Get();
      if (!o) continue;
      if (auto* go = dynamic_cast<GameObject*>(o))
        DestroyNow(*go);
      else if (auto* c = dynamic_cast<Component*>(o))
        DestroyComponentNow(*c);
    }
  }
}

void World::CompactBehaviours() {
  if (!behavioursDirty_) return;
  size_t w = 0;
  for (size_t r = 0; r < behaviours_.size(); ++r)
    if (Behaviour* b = behaviours_[r]) {
      b->slot_ = w;
      behaviours_[w++] = b;
    }
  behaviours_.resize(w);
  behavioursDirty_ = false;
}

// ---- finding ----------------------------------------------------------------------------------

void World::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
  std::vector<GameObject*> stack;
  const auto roots = roots_;
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (g->staged_ || g->destroyPending_) continue;
    if (!includeInactive && !g->activeInHierarchy_) continue;
    fn(*g);
    const auto& children = g->transform_->children_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->GetGameObject());
  }
}

GameObject* World::FindWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  ForEachObject(
      [&](GameObject& g) {
        if (!found && g.tag_ == tag) found = &g;
      },
      false);
  return found;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  ForEachObject(
      [&](GameObject& g) {
        if (g.tag_ == tag) out.push_back(&g);
      },
      false);
  return out;
}

GameObject* World::Find(std::string_view nameOrPath) const {
  const size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view first = nameOrPath.substr(0, slash);
    for (GameObject* r : roots_)
      if (r->activeInHierarchy_ && r->IsAlive() && r->name_ == first)
        if (Transform* t = r->transform_->Find(nameOrPath.substr(slash + 1)))
          if (t->GetGameObject().activeInHierarchy_) return &t->GetGameObject();
    return nullptr;
  }
  GameObject* found = nullptr;
  ForEachObject(
      [&](GameObject& g) {
        if (!found && g.name_ == nameOrPath) found = &g;
      },
      false);
  return found;
}

// ---- frame ------------------------------------------------------------------------------------

void World::RunPendingStarts() {
  for (size_t i = 0; i < pendingStarts_.size(); ++i) {
    Behaviour* b = pendingStarts_[i];
    // entries of destroyed behaviours are cleared when they die
    if (!b) continue;
    b->startQueued_ = false;
    if (b->started_ || !b->enabledCalled_ || b->destroyed_) continue;
    b->started_ = true;
    b->Start();
  }
  pendingStarts_.clear();
}

void World::Step(float realDeltaSeconds) {
  inFrame_ = true;
  const float dt = std::min(realDeltaSeconds, time_.maximumDeltaTime) * time_.timeScale;
  time_.unscaledDeltaTime = realDeltaSeconds;
  time_.unscaledTime += realDeltaSeconds;
  time_.deltaTime = dt;
  time_.time += dt;
  ++time_.frameCount;

  // 1. begin
  for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->BeginFrame(*this);
  RunPendingStarts();

  // 2. fixed steps
  fixedAccumulator_ += dt;
  const float step = time_.fixedDeltaTime;
  const double frameTime = time_.time;
  while (fixedAccumulator_ + 1e-9 >= step) {
    fixedAccumulator_ -= step;
    time_.inFixedStep = true;
    time_.fixedTime += step;
    time_.deltaTime = step;
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
      Behaviour* b = behaviours_[i];
      if (!b || !b->enabledCalled_ || b->destroyed_) continue;
      if (!b->started_) {
        b->started_ = true;
        b->Start();
        if (!b->enabledCalled_ || b->destroyed_) continue;
      }
      b->FixedUpdate();
    }
    for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->FixedStep(*this, step);
    scheduler_->AfterFixedStep();
    time_.inFixedStep = false;
  }
  time_.deltaTime = dt;
  time_.time = frameTime;

  // 3. frame hooks
  RunPendingStarts();
  {
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
      Behaviour* b = behaviours_[i];
      if (!b || !b->enabledCalled_ || b->destroyed_) continue;
      if (!b->started_) {
        b->started_ = true;
        b->Start();
        if (!b->enabledCalled_ || b->destroyed_) continue;
      }
      b->Update();
    }
  }
  scheduler_->Update();
  tweens_->Update(dt, realDeltaSeconds);
  for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->AfterUpdate(*this, dt);

  // 4. after-frame hooks, rendering
  {
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
      Behaviour* b = behaviours_[i];
      if (!b || !b->enabledCalled_ || b->destroyed_ || !b->started_) continue;
      b->LateUpdate();
    }
  }
  for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->Render(*this);

  // 5. destructions, scene changes, commits
  ProcessDestroyQueue();
  scenes_->ProcessPending();
  ProcessDestroyQueue();
  CompactBehaviours();
  for (size_t si = 0; si < systems_.size(); ++si) systems_[si]->EndFrame(*this);
  input_.EndFrame();
  inFrame_ = false;
}

void World::Advance(float seconds, float frameSeconds) {
  const auto frames = static_cast<int64_t>(std::ceil(seconds / frameSeconds - 1e-4));
  for (int64_t i = 0; i < frames; ++i) Step(frameSeconds);
}

void World::ForgetBehaviour(Behaviour& b) {
  behaviours_[b.slot_] = nullptr;
  behavioursDirty_ = true;
  if (b.startQueued_) {
    std::replace(pendingStarts_.begin(), pendingStarts_.end(), &b, static_cast<Behaviour*>(nullptr));
    b.startQueued_ = false;
  }
}

}  // namespace engine
