#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/World.h"

namespace engine {

class RopeSystem;
namespace rope_detail {
struct SoftRope;
}

// A simulated rope (a chain of mass points joined by springs) hung between the transforms of
// `attachments`: the first at one end, the last at the other, the ones between spread evenly along it.
// Attached points follow their transforms every physics step; the free points between them swing under
// gravity and the rope's springs. The rope is drawn through the object's LineRenderer, when it has one
// (its points are set to the rope's points after every step).
// Data: {"type": "Rope", "attachments": [{"ref": "postL"}, {"ref": "pocket"}, {"ref": "postR"}],
//        "segments": 8, "mass": 0.5, "stiffness": 0.8, "damping": 0.05, "iterations": 8,
//        "useGravity": true}
class Rope : public Behaviour {
 public:
  std::vector<Ref<Transform>> attachments;
  int segments = 8;        // segments between two neighbouring attachments (at least 1)
  float mass = 0.5f;       // kilograms, spread over the free points
  float stiffness = 0.8f;  // stiffness of the springs, 0 (slack) to 1 (stiff)
  float damping = 0.05f;   // 0 to 1
  int iterations = 8;      // position solver passes per step (at least 1)
  bool useGravity = true;

  template <class F>
  static void Describe(F& f) {
    f.Field("attachments", &Rope::attachments);
    f.Field("segments", &Rope::segments);
    f.Field("mass", &Rope::mass);
    f.Field("stiffness", &Rope::stiffness);
    f.Field("damping", &Rope::damping);
    f.Field("iterations", &Rope::iterations);
    f.Field("useGravity", &Rope::useGravity);
  }

  Rope();
  ~Rope() override;

  // The rope's points, end to end (empty until the rope is built on its first step or Rebuild).
  size_t NodeCount() const { return nodes_.size(); }
  Vec3 NodePosition(size_t i) const { return i < nodes_.size() ? nodes_[i] : Vec3(0.0f); }
  const std::vector<Vec3>& Nodes() const { return nodes_; }
  // Index of the point that follows attachment k (k past the end: the last point).
  size_t AttachedNode(size_t k) const;
  // Length of the polyline through the points now.
  float CurrentLength() const;
  // Builds the rope anew from the attachments' present positions (changed attachments, settings).
  void Rebuild();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RopeSystem;
  void Build(RopeSystem& system);
  void Release();
  void FollowAttachments(float dt);
  void ReadBack();

  RopeSystem* system_ = nullptr;
  std::unique_ptr<rope_detail::SoftRope> soft_;
  std::vector<Vec3> nodes_;
  std::vector<size_t> attachedNodes_;
  bool dirty_ = true;
};

// Steps every enabled Rope of the world in its own soft-body simulation, once per fixed step, right after
// the rigid-body physics world.
class RopeSystem final : public WorldSystem {
 public:
  static constexpr SystemOrder kOrder = SystemOrder::Rope;
  explicit RopeSystem(World& world);
  ~RopeSystem() override;
  RopeSystem(const RopeSystem&) = delete;
  RopeSystem& operator=(const RopeSystem&) = delete;

  // The world's rope system, added on first use (after the physics world).
  static RopeSystem& Of(World& world);

  void FixedStep(World& world, float dt) override;
  size_t RopeCount() const { return ropes_.size(); }

  // ---- for Rope ----
  void Add(Rope& rope);
  void Remove(Rope& rope);
  struct Soft;
  Soft& GetSoft() { return *soft_; }

 private:
  World& world_;
  std::unique_ptr<Soft> soft_;
  std::vector<Rope*> ropes_;
};

}  // namespace engine
