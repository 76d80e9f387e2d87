#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// Position, rotation and scale of a scene object in its parent's space, and the hierarchy.
// World poses are computed lazily; Version() changes whenever the world pose changes. A write costs
// constant time (it stamps the object, never visits the subtree); a read recomputes the poses along
// the chain of ancestors whose stamps are newer than what it last computed from.
class Transform final : public Component {
 public:
  Transform() = default;

  // world space
  Vec3 Position() const;
  void SetPosition(const Vec3& p);
  Quat Rotation() const;
  void SetRotation(const Quat& q);
  Vec3 EulerAngles() const { return math::QuatToEuler(Rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(math::EulerToQuat(degrees)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  // What a world pose write needs of the parent, worked out once for a pass that writes many children
  // of one parent (while the parent's world pose stays as it is). A write with it gives exactly the
  // pose SetPositionAndRotation gives.
  struct ParentSpace {
    const Transform* parent = nullptr;
    Quat inverseRotation{1, 0, 0, 0};
    Mat4 worldToLocal{1.0f};
  };
  static ParentSpace SpaceOf(const Transform* parent);
  // space.parent must be Parent(); true when the local pose changed.
  bool SetPositionAndRotation(const Vec3& p, const Quat& q, const ParentSpace& space);
  Vec3 LossyScale() const;

  // parent space
  const Vec3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p);
  const Quat& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q);
  // The same for a rotation that is already normalised (as SetLocalRotation makes it): no second
  // normalisation, which could move the last bit.
  void SetNormalizedLocalRotation(const Quat& n) {
    if (n == localRotation_) return;
    localRotation_ = n;
    MarkDirty();
  }
  Vec3 LocalEulerAngles() const { return math::QuatToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::EulerToQuat(degrees)); }
  const Vec3& LocalScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s);

  Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
  Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
  Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
  // Turns the object so that +z points along dir (ignored for a zero vector).
  void SetForward(const Vec3& dir);
  void LookAt(const Vec3& worldPoint, const Vec3& up = Vec3(0, 1, 0));
  // Rotates by Euler angles in local space (or world space when worldSpace).
  void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
  void Translate(const Vec3& delta, bool worldSpace = true);

  const Mat4& LocalToWorld() const;
  // The inverse of LocalToWorld, kept until the pose changes (children placed in world space use it).
  const Mat4& WorldToLocal() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return Rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }

  // hierarchy
  Transform* Parent() const { return parent_; }
  // Re-parents (null = root). worldPositionStays keeps the world pose, otherwise the local pose.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  // SetParent(parent, worldPositionStays) on each of list in turn, with the same result, except that
  // the objects leave their old parents' lists in one pass per old parent (a long list is not shifted
  // once per object). When a move would change an object's activity (its hooks could see the
  // lists half done) or make a cycle, or an object is listed twice, it is SetParent one by one.
  static void SetParentOfAll(const std::vector<Transform*>& list, Transform* parent,
                             bool worldPositionStays = true);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_.at(static_cast<size_t>(index)); }
  const std::vector<Transform*>& Children() const { return children_; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  Transform& Root();
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too
  // Finds a descendant by a slash-separated path of names ("Body/Weapon").
  Transform* Find(std::string_view path) const;

  // Set by the interface's layout on every object it visits: from then on a change to the object's
  // pose, parent or children, or to a child's, counts as a change of the interface (World::UiChanges).
  void MarkLaidOut() { laidOut_ = true; }
  bool LaidOut() const { return laidOut_; }
  // This object or its parent was visited by a layout.
  bool InLaidOutTree() const { return laidOut_ || (parent_ && parent_->laidOut_); }

  // Grows whenever the world pose (own or an ancestor's) changes; never repeats an earlier value.
  uint64_t Version() const;

  // The memory a local pose write reads and writes (the local pose, laidOut_ and the stamp, side by
  // side in under 64 bytes), for callers that ask for it ahead of a pass over many objects. Up to three
  // addresses, the stamp's last; returns how many.
  int LocalPoseAddresses(const void* out[3]) const {
    out[0] = &localPosition_;
    out[1] = &stamp_;
    return 2;
  }
  // The same for a world pose read of this object (the stamp and parent, the world pose): three
  // addresses.
  int WorldPoseAddresses(const void* out[3]) const {
    out[0] = &stamp_;
    out[1] = &world_;
    out[2] = &worldRotation_;
    return 3;
  }

 private:
  friend class GameObject;
  friend class World;
  void MarkDirty() {
    stamp_ = NextStamp();
    if (laidOut_) NoteUiChange();
  }
  void NoteUiChange() const;
  // The part of SetParent after the checks; out: the object has already left its old parent's list.
  void MoveUnder(Transform* parent, bool worldPositionStays, bool out);
  // Brings the world pose up to date with the chain of ancestors; returns Version().
  uint64_t Recompute() const;
  static uint64_t NextStamp() { return nextStamp_.fetch_add(1, std::memory_order_relaxed) + 1; }

  // In the order of use: a local pose write touches the first five fields alone (at most two cache
  // lines), a world pose read the fields up to worldRotation_.
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1.0f};
  bool laidOut_ = false;
  bool leaving_ = false;  // listed by SetParentOfAll, still to leave its old parent
  // the moment of the last change of the local pose or the parent; Version() is the latest one along
  // the chain of ancestors, so a change reaches the subtree's versions without visiting it
  uint64_t stamp_ = NextStamp();
  Transform* parent_ = nullptr;
  mutable uint64_t computedAt_ = 0;  // the Version() that world_ and worldRotation_ belong to
  mutable Mat4 world_{1.0f};
  mutable Quat worldRotation_{1, 0, 0, 0};

  std::vector<Transform*> children_;
  mutable Mat4 worldInverse_{1.0f};
  mutable uint64_t inverseAt_ = 0;  // the Version() that worldInverse_ belongs to
  static std::atomic<uint64_t> nextStamp_;
};

}  // namespace engine
