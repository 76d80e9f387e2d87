#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"

namespace engine {

class Collider;
class Rigidbody;
namespace physics_detail {
struct BodyRec;
struct ColliderRec;
struct Bullet;
struct ContactPair;
struct PendingEvent;
enum class EventKind;
}  // namespace physics_detail

// The rigid-body simulation of a World. Every fixed step it pushes transforms moved by code into the
// simulation, steps exactly once by the fixed step, writes the poses of dynamic bodies back to their
// transforms and then delivers contact events (exits first, then begins, each in the order of the
// colliders' creation) to every enabled behaviour on the objects of both colliders, and on the
// objects of their bodies when those differ.
//
// Contacts follow the layer collision matrix of the project; a layer change takes effect at once.
// A contact that ends because code disabled, deactivated or destroyed a collider, or moved it to a
// layer that no longer collides, reports its exit from inside that call (never to destroyed objects);
// when that call comes from a contact hook, the exit follows as soon as the current event has been
// delivered to every receiver.
// Trigger contacts need a body (dynamic or kinematic) on at least one side; collisions need a dynamic
// body on at least one side.
class PhysicsWorld final : public WorldSystem {
 public:
  static constexpr SystemOrder kOrder = SystemOrder::Physics;
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world's physics, added on first use.
  static PhysicsWorld& Of(World& world);

  World& GetWorld() const { return world_; }
  const Vec3& Gravity() const { return gravity_; }
  void SetGravity(const Vec3& gravity);

  void FixedStep(World& world, float dt) override;
  void OnLayerChanged(GameObject& go) override;

  // Pushes transforms moved by code into the simulation now (steps and queries do this themselves).
  void SyncTransforms() { Sync(true); }

  std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction,
                                    float maxDistance = kInfiniteDistance, int layerMask = kAllLayers,
                                    QueryTriggers triggers = QueryTriggers::Collide);
  // Every hit, nearest first (out is cleared first).
  void RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                  QueryTriggers triggers, std::vector<RaycastHit>& out);
  std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                     float maxDistance = kInfiniteDistance, int layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::Collide);
  // Colliders touching or inside the sphere, in creation order (out is cleared first).
  void OverlapSphere(const Vec3& center, float radius, int layerMask, QueryTriggers triggers,
                     std::vector<Collider*>& out);
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);

  size_t BodyCount() const { return bodies_.size(); }
  size_t ColliderCount() const { return colliders_.size(); }
  // Contacts (trigger and collision) that are going on.
  size_t ContactCount() const;

  // ---- for Rigidbody and Collider ----
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void BodySettingsChanged(Rigidbody& rb);
  void BodyKinematicChanged(Rigidbody& rb);
  // Builds the body's shape now when it waits for one (mass and inertia depend on it).
  void EnsureBuilt(Rigidbody& rb);
  void AddCollider(Collider& c);
  // notify: deliver exits for the collider's contacts (false from destructors).
  void RemoveCollider(Collider& c, bool notify);
  void ColliderShapeChanged(Collider& c);
  // The collider's body, after catching up with a re-parenting of the collider.
  Rigidbody* AttachedBody(Collider& c);

 private:
  using BodyRec = physics_detail::BodyRec;
  using ColliderRec = physics_detail::ColliderRec;
  using ContactPair = physics_detail::ContactPair;
  using PendingEvent = physics_detail::PendingEvent;
  using EventKind = physics_detail::EventKind;

  void Sync(bool forQuery);
  void SyncBody(BodyRec& b, bool forQuery);
  void SyncStatic(ColliderRec& c, bool forQuery);
  void RebuildDirty();
  void RebuildColliderShape(ColliderRec& c);
  void RebuildBody(BodyRec& b);
  void ApplyBodyState(BodyRec& b);
  void ApplyMotionSettings(BodyRec& b);
  void ApplyDamping(BodyRec& b);
  void AddBodyToBullet(BodyRec& b);
  // The broadphase filter's facts of the body's Bullet object (physics_detail::FilterFacts).
  void SetFilterFacts(BodyRec& b);
  void RemoveBodyFromBullet(BodyRec& b);
  void AddObjectToBullet(ColliderRec& c);
  void RemoveObjectFromBullet(ColliderRec& c);
  void EnsureOwnObject(ColliderRec& c);
  void Attach(ColliderRec& c, BodyRec* owner);
  void Detach(ColliderRec& c);
  BodyRec* FindOwner(const Collider& c) const;
  BodyRec* RegisteredBodyOn(const GameObject& go) const;
  void ProcessReparented();
  void RecomputeDepths();
  void PlaceTriggers(BodyRec& b, bool forQuery);
  void WakeBodiesAround(const ColliderRec& c);
  void WriteBack();
  void RecordVersions(BodyRec& b);
  void RecordColliderVersion(ColliderRec& c);
  void GatherContacts();
  // Puts current_ in the order of its collider ids.
  void SortCurrent();
  void DeliverEvents();
  void Deliver(const PendingEvent& e);
  // Delivers exits now, or after the event being delivered when called from inside a handler.
  void DeliverExits(std::vector<PendingEvent>& exits);
  // Removes the contacts that match pred, filling exits for those whose begin was delivered.
  template <class Pred>
  void EndContacts(Pred pred, std::vector<PendingEvent>& exits);
  // The parts of an event that come from the pair alone (not the velocities or contact points).
  void FillPair(const ContactPair& p, EventKind kind, PendingEvent& e) const;
  void FillExit(const ContactPair& p, PendingEvent& e) const;
  ColliderRec* ColliderOf(const void* object, int childIndex) const;
  int GroupOf(int layer) const;
  int MaskOf(int layer) const;

  World& world_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  float stepDt_ = 0.02f;
  std::unique_ptr<physics_detail::Bullet> bt_;

  std::vector<std::unique_ptr<BodyRec>> bodies_;
  std::vector<std::unique_ptr<ColliderRec>> colliders_;
  std::vector<BodyRec*> nested_;  // bodies below other bodies, parents first
  std::vector<ColliderRec*> reparented_;
  std::vector<BodyRec*> reparentedBodies_;
  bool structureDirty_ = false;
  bool depthsDirty_ = false;
  bool aabbsStale_ = false;

  std::vector<ContactPair> contacts_;  // sorted by collider ids
  std::vector<ContactPair> current_;
  std::vector<ContactPair> next_;
  struct SortKey {
    uint64_t key;    // both collider ids, the first in the high half
    uint32_t index;  // place in current_
  };
  std::vector<SortKey> sortKeys_, sortScratch_;
  std::vector<PendingEvent> exits_;
  std::vector<PendingEvent> begins_;
  std::vector<Collider*> scratchColliders_;
  std::vector<PendingEvent> deferredExits_;
  int deliveryDepth_ = 0;
};

}  // namespace engine
