#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;
class World;

// Whether queries see trigger colliders.
enum class QueryTriggers { Ignore, Collide };

// A layer mask has bit n set for layer n; kAllLayers selects every layer.
inline constexpr int kAllLayers = -1;
inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

inline bool LayerInMask(int layer, int layerMask) {
  return ((static_cast<uint32_t>(layerMask) >> (static_cast<uint32_t>(layer) & 31u)) & 1u) != 0;
}

// A ray cast hit. Pointers are valid until the scene changes.
struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's body, null for a static collider
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
};

// Queries of the physics world of a World (the world's PhysicsWorld is created when missing).
// Transforms moved by code are seen at once: every query syncs them first.
class Physics {
 public:
  // The first hit along the ray within maxDistance, on the layers of the mask.
  static std::optional<RaycastHit> Raycast(World& world, const Vec3& origin, const Vec3& direction,
                                           float maxDistance = kInfiniteDistance, int layerMask = kAllLayers,
                                           QueryTriggers triggers = QueryTriggers::Collide);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(World& world, const Vec3& origin, const Vec3& direction,
                                            float maxDistance = kInfiniteDistance, int layerMask = kAllLayers,
                                            QueryTriggers triggers = QueryTriggers::Collide);
  // Colliders touching or inside the sphere, in creation order of the colliders.
  static std::vector<Collider*> OverlapSphere(World& world, const Vec3& center, float radius,
                                              int layerMask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::Collide);
  static Vec3 Gravity(World& world);
  static void SetGravity(World& world, const Vec3& gravity);
  // Pushes transforms moved by code into the simulation now.
  static void SyncTransforms(World& world);
};

}  // namespace engine
