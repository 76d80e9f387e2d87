/*
 * Simulates ropes as Bullet soft bodies in a soft-body world separate from the rigid bodies.
 * Enabling a Rope registers it with the World's RopeSystem, created on first use, and builds a
 * chain of nodes through its live attachments. Each fixed step rebuilds dirty ropes, steers the
 * pinned nodes towards their attachments, steps the soft world once and copies the node positions
 * back to the ropes and their LineRenderers. Rope and system point at each other without
 * ownership, so whichever is destroyed first unhooks itself from the other.
 */
#include "engine/physics/Rope.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <limits>

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {
// Marks an attachment that has no node in the chain.
constexpr size_t kNone = std::numeric_limits<size_t>::max();

btVector3 Bt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
}  // namespace

// The soft-body world every rope of a World lives in. It holds no rigid bodies: ropes only hang from
// the points their attachments give them.
struct RopeSystem::Soft {
  // Declaration order matters: each member is built from those above it, and the world, declared
  // last, is destroyed first.
  btSoftBodyRigidBodyCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

namespace rope_detail {
// One rope's soft body, with world information of its own (so that each rope has its own gravity).
struct SoftRope {
  // The body keeps a pointer to this, so it must outlive the body.
  btSoftBodyWorldInfo info;
  // Owned by hand: Rope::Release takes it out of the world and deletes it.
  btSoftBody* body = nullptr;
};
}  // namespace rope_detail

// ---- Rope ------------------------------------------------------------------------------------------

Rope::Rope() = default;

Rope::~Rope() {
  if (system_) system_->Remove(*this);
}

void Rope::OnEnable() {
  system_ = &RopeSystem::Of(GetWorld());
  system_->Add(*this);
  Build(*system_);
}

void Rope::OnDisable() {
  if (system_) system_->Remove(*this);
}

// An index past the end falls back to the last attachment: with three attachments, k = 7 reads
// entry 2. The result can still be kNone when that attachment was missing at build time.
size_t Rope::AttachedNode(size_t k) const {
  if (attachedNodes_.empty()) return kNone;
  return k < attachedNodes_.size() ? attachedNodes_[k] : attachedNodes_.back();
}

float Rope::CurrentLength() const {
  float length = 0.0f;
  for (size_t i = 1; i < nodes_.size(); ++i) length += glm::length(nodes_[i] - nodes_[i - 1]);
  return length;
}

// Without a system only the mark is set; OnEnable builds the rope in any case.
void Rope::Rebuild() {
  dirty_ = true;
  if (system_) Build(*system_);
}

void Rope::Release() {
  if (soft_ && soft_->body) {
    // Must come before the delete, or the world would keep a pointer to a freed body.
    if (system_) system_->GetSoft().world.removeSoftBody(soft_->body);
    delete soft_->body;
  }
  soft_.reset();
}

void Rope::Build(RopeSystem& system) {
  Release();
  dirty_ = false;
  nodes_.clear();
  attachedNodes_.assign(attachments.size(), kNone);
  std::vector<Vec3> points;
  std::vector<size_t> which;
  for (size_t k = 0; k < attachments.size(); ++k)
    if (Transform* t = attachments[k].Get()) {
      points.push_back(t->Position());
      which.push_back(k);
    }
  // The rope then has no soft body and no nodes, and FollowAttachments and ReadBack pass over it.
  if (points.size() < 2) return;  // nothing to hang between
  const int perSpan = std::max(segments, 1);
  // Neighbouring spans share a node. Three attachments with 4 segments give 2 * 4 + 1 = 9 nodes,
  // attached at 0, 4 and 8; if the middle one is missing, 5 nodes remain, attached at 0 and 4.
  const size_t count = (points.size() - 1) * static_cast<size_t>(perSpan) + 1;
  nodes_.reserve(count);
  for (size_t s = 0; s + 1 < points.size(); ++s) {
    attachedNodes_[which[s]] = nodes_.size();
    for (int i = 0; i < perSpan; ++i)
      nodes_.push_back(points[s] + (points[s + 1] - points[s]) * (static_cast<float>(i) / perSpan));
  }
  attachedNodes_[which.back()] = nodes_.size();
  nodes_.push_back(points.back());

  RopeSystem::Soft& soft = system.GetSoft();
  soft_ = std::make_unique<rope_detail::SoftRope>();
  btSoftBodyWorldInfo& info = soft_->info;
  info.m_broadphase = &soft.broadphase;
  info.m_dispatcher = &soft.dispatcher;
  info.m_gravity = useGravity ? soft.world.getGravity() : btVector3(0, 0, 0);
  info.air_density = 0;
  info.m_sparsesdf.Initialize();
  // CreateRope adds the two end nodes to the number it is given, hence count - 2. It lays them on
  // one straight line with no end fixed; the loop below moves them onto the spans.
  btSoftBody* body = btSoftBodyHelpers::CreateRope(info, Bt(nodes_.front()), Bt(nodes_.back()),
                                                   static_cast<int>(count) - 2, 0);
  soft_->body = body;
  const size_t attachedCount = points.size();
  // The rope's mass is shared by the free nodes only: a mass of 3 over 9 nodes with 3 attached
  // gives 0.5 each. With one segment per span no node is free, and the fallback avoids dividing by
  // zero.
  const float freeMass = count > attachedCount ? std::max(mass, 1e-4f) / (count - attachedCount) : 1.0f;
  for (size_t i = 0; i < count; ++i) {
    btSoftBody::Node& n = body->m_nodes[static_cast<int>(i)];
    // Setting the previous position along with the current one keeps this placement from counting
    // as motion.
    n.m_x = n.m_q = Bt(nodes_[i]);
    n.m_v = btVector3(0, 0, 0);
    body->setMass(static_cast<int>(i), freeMass);
  }
  // Zero mass means infinite mass to Bullet, which pins the node. This has to follow the loop that
  // gives every node freeMass.
  for (size_t k : attachedNodes_)
    if (k != kNone) body->setMass(static_cast<int>(k), 0.0f);
  body->m_materials[0]->m_kLST = std::clamp(stiffness, 0.0f, 1.0f);
  body->m_cfg.piterations = std::max(iterations, 1);
  body->m_cfg.kDP = std::clamp(damping, 0.0f, 1.0f);
  body->m_cfg.collisions = 0;
  // Link constants also depend on the node masses and the stiffness, so this comes after both are
  // set.
  body->updateConstants();  // rest lengths from the points just placed
  soft.world.addSoftBody(body);
}

void Rope::FollowAttachments(float dt) {
  if (!soft_ || !soft_->body || dt <= 0.0f) return;
  // The second bound leaves out attachments added since the last build.
  for (size_t k = 0; k < attachments.size() && k < attachedNodes_.size(); ++k) {
    const size_t i = attachedNodes_[k];
    Transform* t = attachments[k].Get();
    if (i == kNone || !t) continue;  // a lost attachment leaves its point pinned where it was
    btSoftBody::Node& n = soft_->body->m_nodes[static_cast<int>(i)];
    // pinned points do not feel the springs; moving them by velocity lets the springs see the motion
    n.m_v = (Bt(t->Position()) - n.m_x) / dt;
  }
}

void Rope::ReadBack() {
  if (!soft_ || !soft_->body) return;
  for (size_t i = 0; i < nodes_.size(); ++i)
    nodes_[i] = FromBt(soft_->body->m_nodes[static_cast<int>(i)].m_x);
  if (auto* line = GetGameObject().GetComponent<LineRenderer>()) {
    if (line->useWorldSpace) {
      line->SetPositions(nodes_);
    } else {
      // The count is set first so that every index written below exists.
      line->SetPositionCount(static_cast<int>(nodes_.size()));
      for (size_t i = 0; i < nodes_.size(); ++i)
        line->SetPosition(static_cast<int>(i), GetTransform().InverseTransformPoint(nodes_[i]));
    }
  }
}

// ---- RopeSystem ------------------------------------------------------------------------------------

RopeSystem::RopeSystem(World& world) : world_(world), soft_(std::make_unique<Soft>()) {
  soft_->world.setGravity(Bt(PhysicsWorld::Of(world).Gravity()));
}

RopeSystem::~RopeSystem() {
  for (Rope* r : ropes_) {
    // The soft world is a member and still alive here, so the bodies can be removed from it
    // properly.
    r->Release();
    r->system_ = nullptr;
  }
}

RopeSystem& RopeSystem::Of(World& world) {
  if (auto* s = world.GetSystem<RopeSystem>()) return *s;
  PhysicsWorld::Of(world);  // the ropes step after the rigid bodies
  return world.AddSystem<RopeSystem>(world);
}

void RopeSystem::Add(Rope& rope) {
  // A rope added twice keeps a single entry and is followed once per step.
  if (std::find(ropes_.begin(), ropes_.end(), &rope) == ropes_.end()) ropes_.push_back(&rope);
}

void RopeSystem::Remove(Rope& rope) {
  rope.Release();
  rope.dirty_ = true;
  ropes_.erase(std::remove(ropes_.begin(), ropes_.end(), &rope), ropes_.end());
}

void RopeSystem::FixedStep(World&, float dt) {
  if (ropes_.empty() || dt <= 0.0f) return;
  for (Rope* r : ropes_) {
    // Building comes first because it replaces the nodes that FollowAttachments writes to.
    if (r->dirty_) r->Build(*this);
    r->FollowAttachments(dt);
  }
  // With zero substeps Bullet advances once by exactly dt instead of dividing time into its own
  // fixed steps.
  soft_->world.stepSimulation(dt, 0);
  for (Rope* r : ropes_) r->ReadBack();
}

}  // namespace engine
