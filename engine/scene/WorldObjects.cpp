/*
 * Creates, wakes, copies and finds the objects of the world. A new object starts out staged, which
 * hides it from searches and activity changes; its tree is then filled in and only afterwards
 * woken, so that hooks meet a finished tree. Waking first settles the active flags of whole trees
 * and then runs Awake and OnEnable, while Start is queued for the frame step. The root list and
 * the pass lists store each entry's slot in the entry itself, so removal needs no search, and
 * holes are closed later.
 */
#include "engine/scene/World.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/routines/Scheduler.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Type.h"

namespace engine {

// ---- creation ---------------------------------------------------------------------------------

GameObject* World::CreateStagedObject(std::string name, Transform* parent) {
  auto* go = new GameObject(*this, std::move(name));
  go->staged_ = true;
  // The Transform is one of the object's components, which own it; transform_ is a plain pointer
  // to it.
  go->transform_ = static_cast<Transform*>(go->Attach(std::make_unique<Transform>(), nullptr, false));
  if (parent) {
    go->transform_->parent_ = parent;
    parent->children_.push_back(go->transform_);
    go->scene_ = parent->GetGameObject().scene_;
  } else {
    AttachToRoots(*go);
    // Without a scene manager the object simply belongs to no scene.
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
      // A parent is popped before its children are pushed, so its flag is already up to date here.
      // An object that is active itself still reads as inactive under an inactive parent.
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
  // The order is fixed before the first hook runs, and it holds references because a hook may
  // destroy objects that come later in it.
  for (auto& ref : order) {
    GameObject* g = ref.Get();
    // An earlier hook may already have activated this object and run its hooks. It is visited
    // again only if one of its components still waits for Awake.
    if (!g || !g->activeInHierarchy_ || (g->awoken_ && AllAwake(*g))) continue;
    RunActivationHooks(*g);
  }
}

// Destroyed components do not count: RunActivationHooks skips them, so they would keep the answer
// false for good.
bool World::AllAwake(const GameObject& go) const {
  for (const auto& c : go.components_)
    if (!c->awoken_ && !c->destroyed_) return false;
  return true;
}

// Each component gets Awake and then OnEnable before the next one has its turn. Awake runs once in
// a component's life; on a later activation only OnEnable follows.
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
    if (auto* b = AsBehaviour(c))
      if (b->enabled_ && !b->enabledCalled_ && !b->destroyed_ && go.activeInHierarchy_) OnEnableBehaviour(*b);
  }
  ForEachSystem([&](WorldSystem& s) { s.OnActiveChanged(go); });
}

// Each behaviour joins all pass lists, whatever hooks it has; RunBehaviours drops it from a pass
// whose hook turns out to be empty. In a list of 5 entries the new one gets slot 5.
void World::RegisterComponent(Component& c) {
  if (auto* b = AsBehaviour(&c)) {
    for (size_t p = 0; p < passes_.size(); ++p) {
      b->passSlots_[p] = static_cast<uint32_t>(passes_[p].size());
      passes_[p].push_back(b);
    }
  }
}

void World::OnEnableBehaviour(Behaviour& b) {
  b.enabledCalled_ = true;
  b.OnEnable();
  // OnEnable may have disabled the behaviour again, so the flag is read once more. startQueued_
  // prevents a second entry when it is switched off and on before its Start, and startSlot_ lets
  // ForgetBehaviour find the entry.
  if (!b.started_ && !b.startQueued_ && b.enabledCalled_) {
    b.startQueued_ = true;
    b.startSlot_ = pendingStarts_.size();
    pendingStarts_.push_back(&b);
  }
}

void World::OnDisableBehaviour(Behaviour& b, bool objectDeactivated) {
  b.enabledCalled_ = false;
  b.OnDisable();
  // Disabling only the behaviour leaves its routines alone here; they stop when its object becomes
  // inactive.
  if (objectDeactivated) scheduler_->StopAll(&b, true);
}

void World::UpdateActive(GameObject& go, bool parentActive) {
  if (go.staged_) return;
  const bool now = go.activeSelf_ && parentActive;
  // The state of the children depends on this object's, so an unchanged result ends the walk for
  // the whole subtree.
  if (now == go.activeInHierarchy_) return;
  go.activeInHierarchy_ = now;
  if (now) {
    RunActivationHooks(go);
  } else {
    for (size_t i = 0; i < go.components_.size(); ++i)
      if (auto* b = AsBehaviour(go.components_[i].get())) {
        if (b->enabledCalled_)
          OnDisableBehaviour(*b, true);
        else
          scheduler_->StopAll(b, true);  // a disabled behaviour's routines stop with its object too
      }
    ForEachSystem([&](WorldSystem& s) { s.OnActiveChanged(go); });
  }
  // a hook may have flipped this object again; children follow what it is now
  const bool childParentActive = go.activeInHierarchy_;
  // A copy, because the hooks of one child may add, remove or move its siblings during the loop.
  const auto children = go.transform_->children_;
  for (Transform* c : children) UpdateActive(c->GetGameObject(), childParentActive);
}

void World::NotifyLayerChanged(GameObject& go) {
  ForEachSystem([&](WorldSystem& s) { s.OnLayerChanged(go); });
}

void World::AttachToRoots(GameObject& go) {
  go.rootSlot_ = roots_.size();
  roots_.push_back(&go);
}

void World::DetachFromRoots(GameObject& go) {
  const size_t slot = go.rootSlot_;
  // An object that is not in the list, such as a child, fails this check and nothing happens.
  if (slot >= roots_.size() || roots_[slot] != &go) return;
  if (slot + 1 < roots_.size()) {
    // The hole keeps the slots of the later roots valid. With 4 entries, the first and second hole
    // stay (4 is not more than 4), and a third closes the list up to 1 entry.
    roots_[slot] = nullptr;
    // close the holes once they are half the list: each root then moves a bounded number of times
    if (++rootHoles_ * 2 > roots_.size()) CompactRoots();
    return;
  }
  roots_.pop_back();
  // Holes just before the removed last entry go too, so the list does not end in a hole.
  while (!roots_.empty() && !roots_.back()) {
    roots_.pop_back();
    --rootHoles_;
  }
}

void World::CompactRoots() const {
  size_t kept = 0;
  for (GameObject* g : roots_)
    if (g) {
      g->rootSlot_ = kept;
      roots_[kept++] = g;
    }
  roots_.resize(kept);
  rootHoles_ = 0;
}

// Changes only the scene noted in each object of the tree; parents and the root list stay as they
// are.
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
  // First of two steps: it builds the staged objects with empty components and notes each original
  // with its copy in the map. CopyComponents fills in the fields afterwards, when the map is
  // complete, so a field may refer to an object that comes later in the tree.
  GameObject* copy = CreateStagedObject(original.name_, parent);
  ctx.map[&original] = copy;
  ctx.map[original.transform_] = copy->transform_;
  copy->tag_ = original.tag_;
  copy->layer_ = original.layer_;
  copy->activeSelf_ = original.activeSelf_;
  copy->transform_->localPosition_ = original.transform_->localPosition_;
  copy->transform_->localRotation_ = original.transform_->localRotation_;
  copy->transform_->localScale_ = original.transform_->localScale_;
  // The local values were written directly into the members, so the Transform has to be told that
  // they changed.
  copy->transform_->MarkDirty();
  for (const auto& c : original.components_) {
    if (c.get() == original.transform_ || c->destroyed_) continue;
    // Without type information there is no way to create the component. It gets no map entry
    // either, so CopyComponents passes over it.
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
    // The enabled state is copied apart from the registered fields and before Wake, so a disabled
    // original gives a copy whose OnEnable does not run.
    if (auto* b = AsBehaviour(c.get())) static_cast<Behaviour*>(nc)->enabled_ = b->enabled_;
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
  // Placed before Wake, so that Awake and OnEnable already see the final position.
  copy->transform_->SetPositionAndRotation(position, rotation);
  Wake(*copy);
  return copy;
}

GameObject* World::Instantiate(const Template& tmpl, Transform* parent) {
  std::vector<DataError> errors;
  GameObject* go = SceneLoader::BuildTemplate(*this, tmpl, parent, errors);
  if (!errors.empty()) {
    for (const auto& e : errors) Log::Error(e.ToString());
    // The loader can return a partly built tree along with errors; it is removed before Wake is
    // reached.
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

// ---- finding ----------------------------------------------------------------------------------

GameObject* World::FirstObject(const std::function<bool(GameObject&)>& stopAt, bool includeInactive) const {
  std::vector<GameObject*> stack;
  const auto roots = Roots();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (g->staged_ || g->destroyPending_) continue;
    // Skipping an object skips its whole subtree, as children are pushed only further down.
    // Nothing is missed, since nothing below an inactive object is active.
    if (!includeInactive && !g->activeInHierarchy_) continue;
    if (stopAt(*g)) return g;
    const auto& children = g->transform_->children_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->GetGameObject());
  }
  return nullptr;
}

// The callback returns false each time, so the search never stops early and visits everything in
// hierarchy order.
void World::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
  FirstObject(
      [&](GameObject& g) {
        fn(g);
        return false;
      },
      includeInactive);
}

GameObject* World::FindWithTag(std::string_view tag) const {
  return FirstObject([&](GameObject& g) { return g.tag_ == tag; }, false);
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
    // "Level/Door/Handle" looks for a root named Level and then for "Door/Handle" below it. If
    // that fails or the result is inactive, the next root of the same name is tried.
    for (GameObject* r : Roots())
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

}  // namespace engine
