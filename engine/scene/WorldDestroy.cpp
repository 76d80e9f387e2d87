/*
 * Takes objects and components out of the world, either at once or through queues that the frame
 * step empties after its passes. A queued request keeps a reference to its target, so hooks still
 * running can go on using it. Freeing follows one order: disable hooks, destroy hooks, removal
 * from the behaviour lists, then the memory. Those lists get null entries first, and
 * CompactBehaviours closes the gaps later.
 */
#include "engine/scene/World.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/routines/Scheduler.h"

namespace engine {

// ---- destruction ------------------------------------------------------------------------------

void World::Destroy(Object* target, float delaySeconds) {
  if (!target) return;
  if (delaySeconds > 0.0f) {
    // Only the due time is noted and the target stays unmarked: a delay of 2 seconds asked for at
    // time 10 falls due at 12.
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
  if (go.GetTransform().LaidOut()) NoteUiChange();
  if (auto* b = AsBehaviour(&c)) {
    if (b->enabledCalled_) {
      // Cleared before the hook, so that OnDisable answers one OnEnable and the passes already
      // skip this behaviour.
      b->enabledCalled_ = false;
      b->OnDisable();
    }
    scheduler_->StopAll(b, false);
  }
  if (c.awoken_) c.OnDestroy();
  // The pass and start lists hold plain pointers, so the behaviour must leave them before the
  // erase below frees it.
  if (auto* b = AsBehaviour(&c)) ForgetBehaviour(*b);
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
  // Children are pushed in reverse so that the first is popped first: a root with children A and
  // B, where A holds C, gives root, A, C, B, and is freed as B, C, A, root.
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
      if (auto* b = AsBehaviour(c)) scheduler_->StopAll(b, false);
      if (c->awoken_) {
        c->awoken_ = false;
        c->OnDestroy();
      }
    }
    ForEachSystem([&](WorldSystem& s) { s.OnObjectDestroyed(*g); });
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
      if (auto* b = AsBehaviour(c.get())) ForgetBehaviour(*b);
    // The reverse walk has already deleted the child objects, so these pointers must go before the
    // parent's own delete.
    g->transform_->children_.clear();
    delete g;
  }
}

void World::ProcessDestroyQueue() {
  // delayed destructions that are due join the queue
  // (one pass that keeps the order of both parts: Destroy without a delay never adds to this list)
  size_t kept = 0;
  for (size_t i = 0; i < delayedDestroys_.size(); ++i) {
    if (time_.time + 1e-7 >= delayedDestroys_[i].at) {
      if (Object* o = delayedDestroys_[i].target.Get()) Destroy(o);
    } else {
      if (kept != i) delayedDestroys_[kept] = std::move(delayedDestroys_[i]);
      ++kept;
    }
  }
  delayedDestroys_.resize(kept);
  while (!destroyQueue_.empty()) {
    std::vector<Ref<Object>> batch;
    // Hooks run below may call Destroy again; the swap gives them an empty queue to fill, and the
    // outer loop repeats until it stays empty.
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

// Keeps the order while closing gaps: [a, null, c] becomes [a, c], and the slot of c goes from 2
// to 1. It must not run during a pass, which walks by index up to a size taken at its start.
void World::CompactBehaviours() {
  if (!behavioursDirty_) return;
  for (size_t p = 0; p < passes_.size(); ++p) {
    std::vector<Behaviour*>& list = passes_[p];
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r)
      if (Behaviour* b = list[r]) {
        b->passSlots_[p] = static_cast<uint32_t>(w);
        list[w++] = b;
      }
    list.resize(w);
  }
  behavioursDirty_ = false;
}

void World::DropFromPass(Behaviour& b, size_t pass) {
  uint32_t& slot = b.passSlots_[pass];
  if (slot == Behaviour::kNoSlot) return;
  // Nulled and not erased, so that the slots of other behaviours and the index of a running pass
  // stay right.
  passes_[pass][slot] = nullptr;
  slot = Behaviour::kNoSlot;
  behavioursDirty_ = true;
}

void World::ForgetBehaviour(Behaviour& b) {
  for (size_t p = 0; p < passes_.size(); ++p) DropFromPass(b, p);
  if (b.startQueued_) {
    if (b.startSlot_ < pendingStarts_.size() && pendingStarts_[b.startSlot_] == &b)
      pendingStarts_[b.startSlot_] = nullptr;
    b.startQueued_ = false;
  }
}

}  // namespace engine
