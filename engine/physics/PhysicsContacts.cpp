/*
 * Finds which collider pairs began or stopped touching in a step and tells the behaviours on both
 * sides. GatherContacts turns Bullet's manifolds and the dispatcher's trigger touches into
 * collider pairs, sorts them, and merges them with the pairs kept in contacts_, which yields
 * exits_ and begins_. DeliverEvents then plays those lists through Deliver, exits first. Hooks may
 * change the scene while they run, so events hold Refs that are checked again, and exits raised
 * inside a hook wait in deferredExits_ until the outermost delivery is done. The merge and the
 * lookup in DeliverEvents both rely on contacts_ being sorted by (idA, idB).
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorldHelpers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Project.h"

namespace engine {

using namespace physics_detail;

// ---- contacts -----------------------------------------------------------------------------------

void PhysicsWorld::GatherContacts() {
  current_.clear();
  const Project& project = world_.GetProject();
  const auto add = [&](ColliderRec* c0, ColliderRec* c1, const btPersistentManifold* m) {
    ContactPair p;
    // The lower id becomes a, so a pair has the same key whichever way round Bullet holds it.
    // Objects with ids 7 and 3 give a = 3, b = 7 and aIsBody0 = false, which later flips the
    // normal.
    const bool swap = c1->id < c0->id;
    p.a = swap ? c1 : c0;
    p.b = swap ? c0 : c1;
    p.idA = p.a->id;
    p.idB = p.b->id;
    p.manifold = m;
    p.aIsBody0 = !swap;
    p.trigger = c0->trigger || c1->trigger;
    current_.push_back(p);
  };
  TriggerDispatcher& d = bt_->dispatcher;
  const int n = d.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
    const btManifoldPoint& first = m->getContactPoint(0);
    // The first point's child index picks the collider for the whole manifold, which matters for
    // bodies made of several shapes.
    ColliderRec* c0 = ColliderOfObject(m->getBody0(), first.m_index0);
    ColliderRec* c1 = ColliderOfObject(m->getBody1(), first.m_index1);
    if (!c0 || !c1 || c0 == c1) continue;
    // Colliders of one body do not touch each other. The null test comes first because two
    // colliders without a body both have a null owner and must not count as one body.
    if (c0->owner && c0->owner == c1->owner) continue;
    const bool trigger = c0->trigger || c1->trigger;
    // triggers need a real overlap; solids count from Bullet's contact distance on, so that a
    // collision begins in the step in which the bodies meet
    const float limit = trigger ? 0.0f : m->getContactBreakingThreshold() + kSolidContactSlop;
    bool touching = false;
    for (int j = 0; j < count && !touching; ++j) touching = m->getContactPoint(j).getDistance() < limit;
    if (!touching || !project.LayersCollide(c0->layer, c1->layer)) continue;
    add(c0, c1, m);
  }
  // trigger pairs that the dispatcher's overlap test found touching (they have no manifold)
  for (const TriggerTouch& t : d.touches) {
    // Compound bodies go through Bullet's manifolds instead, so no child has to be told apart
    // here.
    ColliderRec* c0 = ColliderOfObject(t.a, 0);
    ColliderRec* c1 = ColliderOfObject(t.b, 0);
    if (!c0 || !c1 || c0 == c1) continue;
    if (c0->owner && c0->owner == c1->owner) continue;
    if (!project.LayersCollide(c0->layer, c1->layer)) continue;
    // The null manifold is harmless further down: a trigger pair skips the loop that reads contact
    // points.
    add(c0, c1, nullptr);
  }
  // Must run before next_ is filled below, as SortCurrent uses next_ as its scratch space.
  SortCurrent();

  // compare with the contacts of the last step
  next_.clear();
  exits_.clear();
  begins_.clear();
  size_t i = 0, j = 0;
  // Merges two sorted lists. With 1-2 and 3-4 in contacts_ and 1-2 and 5-6 in current_, 1-2 is
  // kept, 3-4 exits and 5-6 begins. next_ comes out in key order, ready for the next merge.
  while (i < contacts_.size() || j < current_.size()) {
    if (j == current_.size() || (i < contacts_.size() && contacts_[i] < current_[j])) {
      // A contact whose begin hook did not run ends silently, so hooks see an exit only after an
      // enter.
      if (contacts_[i].delivered) FillExit(contacts_[i], exits_.emplace_back());
      ++i;
      continue;
    }
    // Several manifolds of one collider pair make one contact: j to k spans the run with this key.
    size_t k = j + 1;
    while (k < current_.size() && current_[k].SameKey(current_[j])) ++k;
    if (i == contacts_.size() || current_[j] < contacts_[i]) {
      ContactPair p = current_[j];
      // The manifold belongs to Bullet and may be gone by the next step, so the kept record drops
      // it.
      p.manifold = nullptr;
      p.delivered = false;
      next_.push_back(p);
      PendingEvent& e = begins_.emplace_back();
      FillPair(p, p.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, e);
      e.velocityA = VelocityBeforeStep(*p.a);
      e.velocityB = VelocityBeforeStep(*p.b);
      if (!p.trigger)
        for (size_t q = j; q < k; ++q) {
          const btPersistentManifold* m = current_[q].manifold;
          // Points are taken from all manifolds of the run until the event's array is full; the
          // rest are dropped.
          for (int r = 0; r < m->getNumContacts() && e.pointCount < Collision::kMaxContacts; ++r) {
            const btManifoldPoint& mp = m->getContactPoint(r);
            ContactPoint& cp = e.points[static_cast<size_t>(e.pointCount++)];
            cp.point = ToVec((mp.getPositionWorldOnA() + mp.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal points from body1 towards body0
            const Vec3 normal = ToVec(mp.m_normalWorldOnB);
            // Events store normals from b towards a, which is Bullet's direction exactly when a is
            // body0.
            cp.normal = current_[q].aIsBody0 ? normal : -normal;
            cp.separation = mp.getDistance();
          }
        }
    } else {
      // Keeps the old record instead of the fresh one, so that its delivered flag survives.
      next_.push_back(contacts_[i]);
      ++i;
    }
    j = k;
  }
  contacts_.swap(next_);
}

namespace {

// Fewer contacts than this are sorted as they are: the radix sort's counting costs more.
constexpr size_t kRadixSortFrom = 128;

// Sorts by key, a byte at a time from the lowest (bytes that all keys share are skipped): a
// comparison sort of a thousand contacts spends most of its time on branches it cannot predict.
template <class Item>
void RadixSort(std::vector<Item>& items, std::vector<Item>& scratch) {
  // One pass can count all eight bytes, since reordering the items does not change the counts. The
  // items must not be empty: front() is read below.
  std::array<std::array<uint32_t, 256>, 8> counts{};
  for (const Item& it : items)
    for (size_t d = 0; d < 8; ++d) ++counts[d][(it.key >> (8 * d)) & 0xff];
  scratch.resize(items.size());
  for (size_t d = 0; d < 8; ++d) {
    std::array<uint32_t, 256>& c = counts[d];
    if (c[(items.front().key >> (8 * d)) & 0xff] == items.size()) continue;
    // Turns counts into start positions: 2, 0, 3 become 0, 2, 2.
    uint32_t at = 0;
    for (uint32_t& k : c) {
      const uint32_t here = k;
      k = at;
      at += here;
    }
    // Walking forwards keeps items with an equal byte in their earlier order. The passes over
    // higher bytes depend on that to preserve the work of the lower ones.
    for (const Item& it : items) scratch[c[(it.key >> (8 * d)) & 0xff]++] = it;
    items.swap(scratch);
  }
}

}  // namespace

void PhysicsWorld::SortCurrent() {
  // the pairs are large: their keys are sorted and the pairs moved once. Pairs with one key (several
  // manifolds of one pair of colliders) keep the order the sort of the pairs themselves gives them.
  const size_t n = current_.size();
  if (n < kRadixSortFrom) {
    std::sort(current_.begin(), current_.end());
    return;
  }
  sortKeys_.clear();
  for (size_t i = 0; i < n; ++i) {
    const ContactPair& p = current_[i];
    // Both ids must fit in 32 bits to share one 64-bit key: idA = 2 and idB = 5 give
    // 0x0000000200000005, which orders like ContactPair's operator<.
    if ((p.idA | p.idB) >> 32) {
      std::sort(current_.begin(), current_.end());
      return;
    }
    sortKeys_.push_back({p.idA << 32 | p.idB, static_cast<uint32_t>(i)});
  }
  RadixSort(sortKeys_, sortScratch_);
  // Equal keys are neighbours by now. current_ is still untouched, so the fallback starts from the
  // same input as a plain sort would.
  for (size_t i = 1; i < n; ++i)
    if (sortKeys_[i].key == sortKeys_[i - 1].key) {
      std::sort(current_.begin(), current_.end());
      return;
    }
  next_.clear();
  for (const SortKey& k : sortKeys_) next_.push_back(current_[k.index]);
  current_.swap(next_);
}

// Leaves the velocities to the caller and starts with no points; an exit stays that way. The ids
// go along so that DeliverEvents can look the contact up again.
void PhysicsWorld::FillPair(const ContactPair& p, EventKind kind, PendingEvent& e) const {
  e.kind = kind;
  e.idA = p.idA;
  e.idB = p.idB;
  e.a = p.a->collider;
  e.b = p.b->collider;
  e.bodyA = p.a->owner ? p.a->owner->rb : nullptr;
  e.bodyB = p.b->owner ? p.b->owner->rb : nullptr;
  e.pointCount = 0;
}

void PhysicsWorld::FillExit(const ContactPair& p, PendingEvent& e) const {
  FillPair(p, p.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, e);
  e.velocityA = VelocityOf(*p.a);
  e.velocityB = VelocityOf(*p.b);
}

void PhysicsWorld::DeliverEvents() {
  for (size_t k = 0; k < exits_.size(); ++k) Deliver(exits_[k]);
  for (size_t k = 0; k < begins_.size(); ++k) {
    const PendingEvent& e = begins_[k];
    ContactPair key;
    key.idA = e.idA;
    key.idB = e.idB;
    // a handler may have ended the contact already (then neither hook runs)
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key);
    if (it == contacts_.end() || !it->SameKey(key) || it->delivered) continue;
    // Set before the hooks run: one of them may end this very contact, which then already counts
    // as begun. The iterator is not used after Deliver, as contacts_ may have changed.
    it->delivered = true;
    Deliver(e);
  }
  exits_.clear();
  begins_.clear();
}

namespace {

// Calls the hook of this kind on the object's active behaviours. A hook may add or remove
// components or destroy either object, so the walk goes by index, fetches the component list anew
// each round and stops once the target or the other collider is gone.
void DeliverToObject(GameObject& target, EventKind kind, const Ref<Collider>& other,
                     const Collision& collision) {
  if (!target.IsAlive()) return;
  const Ref<GameObject> keep(&target);
  for (size_t i = 0;; ++i) {
    if (!keep || !other || !keep->IsAlive()) return;
    const auto& components = keep->Components();
    if (i >= components.size()) return;
    Component* c = components[i].get();
    if (!c->IsBehaviour()) continue;
    auto* b = static_cast<Behaviour*>(c);
    if (!b->IsActiveAndEnabled()) continue;
    switch (kind) {
      case EventKind::TriggerEnter:
        b->OnTriggerEnter(*other);
        break;
      case EventKind::TriggerExit:
        b->OnTriggerExit(*other);
        break;
      case EventKind::CollisionEnter:
        b->OnCollisionEnter(collision);
        break;
      case EventKind::CollisionExit:
        b->OnCollisionExit(collision);
        break;
    }
  }
}

// Builds the event as one side sees it. The relative velocity is the other's minus one's own: if a
// moves at (1,0,0) and b rests, a is told (-1,0,0) and b (1,0,0). Normals are stored for a and
// flip for b.
void DeliverSide(const PendingEvent& e, bool fromB) {
  const Ref<Collider>& self = fromB ? e.b : e.a;
  const Ref<Collider>& other = fromB ? e.a : e.b;
  const Ref<Rigidbody>& selfBody = fromB ? e.bodyB : e.bodyA;
  const Ref<Rigidbody>& otherBody = fromB ? e.bodyA : e.bodyB;
  Collider* me = self.Get();
  Collider* them = other.Get();
  if (!me || !them) return;
  Collision collision;
  if (e.kind == EventKind::CollisionEnter || e.kind == EventKind::CollisionExit) {
    collision.collider = them;
    collision.rigidbody = otherBody.Get();
    collision.gameObject = &them->GetGameObject();
    collision.transform = &them->GetTransform();
    collision.relativeVelocity = fromB ? e.velocityA - e.velocityB : e.velocityB - e.velocityA;
    collision.contactCount = e.pointCount;
    for (int i = 0; i < e.pointCount; ++i) {
      const ContactPoint& src = e.points[static_cast<size_t>(i)];
      ContactPoint& dst = collision.contacts[static_cast<size_t>(i)];
      dst = src;
      if (fromB) dst.normal = -src.normal;
      dst.thisCollider = me;
      dst.otherCollider = them;
    }
  }
  GameObject* own = &me->GetGameObject();
  // Taken before the first delivery, whose hooks may destroy the body. The body's object is told
  // too when the collider sits on another object, but not twice when they are the same.
  const Ref<GameObject> bodyObject(selfBody ? &selfBody->GetGameObject() : nullptr);
  DeliverToObject(*own, e.kind, other, collision);
  if (GameObject* bo = bodyObject.Get(); bo && self && bo != &self->GetGameObject())
    DeliverToObject(*bo, e.kind, other, collision);
}

}  // namespace

// Tells a's side, then b's, or neither when a collider is already gone. Deferred exits are played
// even then, once no delivery is running.
void PhysicsWorld::Deliver(const PendingEvent& e) {
  if (e.a && e.b) {
    ++deliveryDepth_;
    DeliverSide(e, false);
    DeliverSide(e, true);
    --deliveryDepth_;
  }
  if (deliveryDepth_ > 0 || deferredExits_.empty()) return;
  std::vector<PendingEvent> pending;
  // Swapped out first, because the hooks called below can defer further exits into the same list.
  pending.swap(deferredExits_);
  for (const PendingEvent& x : pending) Deliver(x);
}

// Inside a hook the exits are queued, so both sides hear of the running event before the next one
// starts. The queued events are moved out of the caller's list.
void PhysicsWorld::DeliverExits(std::vector<PendingEvent>& exits) {
  if (deliveryDepth_ > 0) {
    for (PendingEvent& e : exits) deferredExits_.push_back(std::move(e));
    return;
  }
  for (const PendingEvent& e : exits) Deliver(e);
}

void PhysicsWorld::OnLayerChanged(GameObject& go) {
  bool any = false;
  for (const auto& comp : go.Components()) {
    auto* col = dynamic_cast<Collider*>(comp.get());
    if (!col || !col->rec_ || col->physics_ != this) continue;
    ColliderRec& c = *col->rec_;
    c.layer = go.Layer();
    any = true;
    RemoveObjectFromBullet(c);  // joins again with the new layer's filter
    // A solid collider is part of its body's shape, so the body must leave Bullet and be rebuilt
    // as well. A trigger has its own object and leaves the body alone.
    if (c.owner && !c.trigger) {
      RemoveBodyFromBullet(*c.owner);
      c.owner->shapeDirty = true;
    }
    structureDirty_ = true;
  }
  if (!any) return;
  const Project& project = world_.GetProject();
  std::vector<PendingEvent> exits;
  // Runs after all records carry the new layer, since the test reads it from them. The hooks come
  // last, when the records are up to date.
  EndContacts([&project](const ContactPair& p) { return !project.LayersCollide(p.a->layer, p.b->layer); },
              exits);
  DeliverExits(exits);
}

}  // namespace engine
