/*
 * Keeps an object's local pose and its place in the hierarchy, and derives the world pose on
 * demand. Setters store local values and call MarkDirty; world readers go through Recompute, which
 * compares change stamps up the parent chain and rebuilds only what is out of date. World-space
 * setters convert into the parent's space and end in the same local fields. Reparenting, single or
 * in bulk, ends in MoveUnder, which updates the child lists, the pose, the scene and the activity
 * in that order.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

std::atomic<uint64_t> Transform::nextStamp_{0};

namespace {
// Takes child out of the list, keeping the order of the others. The search runs from both ends at
// once: a pool's children leave mostly near one end or the other (the oldest, or the one that just
// came), so a long list is not scanned through.
void RemoveChild(std::vector<Transform*>& list, const Transform* child) {
  // With five entries and the child at index 3, the checks go 0, 4, 1, 3. A child that isn't
  // listed leaves the list as it was.
  for (size_t lo = 0, hi = list.size(); lo < hi; ++lo) {
    size_t at = lo;
    if (list[lo] != child) {
      at = --hi;
      if (list[at] != child) continue;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    return;
  }
}
}  // namespace

// The highest stamp from here up to the root, so a change to an ancestor also changes the result
// without visiting its descendants.
uint64_t Transform::Version() const {
  uint64_t v = stamp_;
  for (const Transform* p = parent_; p; p = p->parent_) v = std::max(v, p->stamp_);
  return v;
}

void Transform::NoteUiChange() const {
  GetWorld().NoteUiChange();
}

// Brings the ancestors up to date first, then rebuilds if the highest stamp on the chain differs
// from the one cached. With computedAt_ 5, own stamp 5 and a parent now at 7, v is 7, so the
// matrix is rebuilt and 7 stored. This relies on later changes getting higher stamps.
uint64_t Transform::Recompute() const {
  const uint64_t parentVersion = parent_ ? parent_->Recompute() : 0;
  const uint64_t v = std::max(stamp_, parentVersion);
  if (v == computedAt_) return v;
  const Mat4 local = math::Trs(localPosition_, localRotation_, localScale_);
  if (parent_) {
    world_ = parent_->world_ * local;
    worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  computedAt_ = v;
  return v;
}

const Mat4& Transform::LocalToWorld() const {
  Recompute();
  return world_;
}

// The inverse has its own stamp, so it is computed only when asked for and once per version of the
// world matrix.
const Mat4& Transform::WorldToLocal() const {
  const uint64_t v = Recompute();
  if (inverseAt_ != v) {
    worldInverse_ = glm::inverse(world_);
    inverseAt_ = v;
  }
  return worldInverse_;
}

Vec3 Transform::Position() const {
  Recompute();
  return Vec3(world_[3]);
}

Quat Transform::Rotation() const {
  Recompute();
  return worldRotation_;
}

// Multiplies the scales axis by axis and ignores rotations, so it is only approximate when a
// rotated object sits under an unevenly scaled parent.
Vec3 Transform::LossyScale() const {
  Vec3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

void Transform::SetLocalPosition(const Vec3& p) {
  // An equal value returns early, which keeps the cached matrices of this object and its
  // descendants valid.
  if (p == localPosition_) return;
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) {
  // Normalized before the comparison, since the stored rotation is normalized too.
  const Quat n = glm::normalize(q);
  if (n == localRotation_) return;
  localRotation_ = n;
  MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
  if (s == localScale_) return;
  localScale_ = s;
  MarkDirty();
}

void Transform::SetPosition(const Vec3& p) {
  SetLocalPosition(parent_ ? Vec3(parent_->WorldToLocal() * Vec4(p, 1.0f)) : p);
}

void Transform::SetRotation(const Quat& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  // the same arithmetic as SetRotation then SetPosition, with one invalidation
  SetPositionAndRotation(p, q, SpaceOf(parent_));
}

// Lets a caller work out the parent's inverses once and place many children with them. The result
// holds only until that parent or one of its ancestors changes.
Transform::ParentSpace Transform::SpaceOf(const Transform* parent) {
  ParentSpace s;
  s.parent = parent;
  if (parent) {
    s.inverseRotation = glm::inverse(parent->Rotation());
    s.worldToLocal = parent->WorldToLocal();
  }
  return s;
}

// The space must be that of this object's current parent. Returns whether the local pose changed.
bool Transform::SetPositionAndRotation(const Vec3& p, const Quat& q, const ParentSpace& space) {
  Quat rotation = q;
  Vec3 position = p;
  if (space.parent) {
    rotation = space.inverseRotation * q;
    position = Vec3(space.worldToLocal * Vec4(p, 1.0f));
  }
  rotation = glm::normalize(rotation);
  if (rotation == localRotation_ && position == localPosition_) return false;
  localRotation_ = rotation;
  localPosition_ = position;
  MarkDirty();
  return true;
}

void Transform::SetForward(const Vec3& dir) {
  // A vector this short gives no usable direction, so the rotation is kept.
  if (glm::length(dir) < 1e-6f) return;
  SetRotation(math::LookRotation(dir, Vec3(0, 1, 0)));
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& up) {
  const Vec3 d = worldPoint - Position();
  if (glm::length(d) < 1e-6f) return;
  SetRotation(math::LookRotation(d, up));
}

// Multiplying on the left turns about the world axes, on the right about the object's own axes.
void Transform::Rotate(const Vec3& eulerDegrees, bool worldSpace) {
  const Quat r = math::EulerToQuat(eulerDegrees);
  if (worldSpace)
    SetRotation(r * Rotation());
  else
    SetLocalRotation(localRotation_ * r);
}

// A local delta is rotated but not scaled: (1, 0, 0) moves one world unit even under a parent
// scaled by 2.
void Transform::Translate(const Vec3& delta, bool worldSpace) {
  SetPosition(Position() + (worldSpace ? delta : Rotation() * delta));
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
  return Vec3(LocalToWorld() * Vec4(p, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  return Vec3(WorldToLocal() * Vec4(p, 1.0f));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  MoveUnder(parent, worldPositionStays, false);
}

// Moves many objects with one pass over each old parent's list instead of a search per child.
// Duplicates, cycles and changes of activity fall back to SetParent one by one.
void Transform::SetParentOfAll(const std::vector<Transform*>& list, Transform* parent,
                               bool worldPositionStays) {
  const bool parentActive = parent ? parent->GetGameObject().ActiveInHierarchy() : true;
  bool together = true;
  for (Transform* t : list) {
    if (t->parent_ == parent) continue;
    const GameObject& go = t->GetGameObject();
    // Moving an active object under an inactive parent gives false against true, a change. Staged
    // objects are exempt because MoveUnder doesn't update their activity.
    const bool activityChanges = !go.staged_ && (go.activeSelf_ && parentActive) != go.activeInHierarchy_;
    // A mark already set here means that the object is listed twice.
    if (t->leaving_ || activityChanges || (parent && parent->IsChildOf(*t))) {
      together = false;
      break;
    }
    t->leaving_ = true;
  }
  if (!together) {
    for (Transform* t : list) t->leaving_ = false;
    for (Transform* t : list) t->SetParent(parent, worldPositionStays);
    return;
  }
  // every listed child of an old parent leaves its list in one pass that keeps the others' order
  for (Transform* t : list) {
    if (!t->leaving_ || !t->parent_) continue;
    std::vector<Transform*>& siblings = t->parent_->children_;
    size_t kept = 0;
    for (Transform* c : siblings) {
      // Clearing the marks of all leaving siblings makes the outer loop skip them, so each old
      // parent's list is compacted once.
      if (c->leaving_) {
        c->leaving_ = false;
        continue;
      }
      siblings[kept++] = c;
    }
    siblings.resize(kept);
  }
  // nothing runs hooks from here on, so the moves go in the same order as one by one
  for (Transform* t : list) {
    if (t->parent_ == parent) continue;
    t->leaving_ = false;  // a root still marked
    // parent_ still points to the old parent, whose list has already dropped the child; the last
    // argument stops MoveUnder from searching it again.
    t->MoveUnder(parent, worldPositionStays, t->parent_ != nullptr);
  }
}

void Transform::MoveUnder(Transform* parent, bool worldPositionStays, bool out) {
  GameObject& go = GetGameObject();
  // the world pose is needed only to keep it (a move between two pools keeps the local pose)
  Vec3 worldPos(0.0f), worldScale(1.0f);
  Quat worldRot(1, 0, 0, 0);
  // Read before parent_ changes, as these values depend on the old chain.
  if (worldPositionStays) {
    worldPos = Position();
    worldRot = Rotation();
    worldScale = LossyScale();
  }

  World& world = go.GetWorld();
  if (InLaidOutTree() || (parent && parent->laidOut_)) world.NoteUiChange();
  if (parent_) {
    if (!out) RemoveChild(parent_->children_, this);
  } else {
    world.DetachFromRoots(go);
  }
  parent_ = parent;
  if (parent_)
    parent_->children_.push_back(this);
  else
    world.AttachToRoots(go);

  if (worldPositionStays) {
    if (parent_) {
      localPosition_ = Vec3(parent_->WorldToLocal() * Vec4(worldPos, 1.0f));
      localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * worldRot);
      const Vec3 ps = parent_->LossyScale();
      // A world scale of 6 under a parent scale of 2 becomes 3 locally. A parent axis of 0 gives
      // 0, avoiding a division by zero.
      localScale_ = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                         ps.z != 0 ? worldScale.z / ps.z : 0);
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  // Needed even when the local pose is unchanged: with own stamp 9, going from a parent at 3 to
  // one at 4 would leave the maximum at 9 and the old matrix in use.
  MarkDirty();
  // the object now lives in its parent's scene, and its activity follows the new parent
  if (parent_) go.scene_ = parent_->GetGameObject().scene_;
  if (!go.staged_) world.UpdateActive(go, parent_ ? parent_->GetGameObject().ActiveInHierarchy() : true);
  for (Transform* c : children_) c->GetGameObject().scene_ = go.scene_;
}

// A root has no parent list to search and reports 0.
int Transform::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == this) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  if (parent_->laidOut_) NoteUiChange();
  auto& list = parent_->children_;
  list.erase(std::find(list.begin(), list.end(), this));
  // Clamped after the removal, so the size means the last place. Moving A of A, B, C to 9 gives 2
  // and the order B, C, A.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// Counts the object as its own child, so SetParent also refuses to put an object under itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

// Descends one name per step and takes the first child that matches, without trying a later
// sibling of the same name if the rest of the path fails. An empty path returns this object.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : current->children_)
      if (c->GetGameObject().Name() == name) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(current);
}

}  // namespace engine
