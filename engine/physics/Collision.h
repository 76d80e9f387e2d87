#pragma once

#include <array>
#include <span>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One point of a contact, seen from the receiving collider: the normal points from the other collider
// towards this one; separation is negative while the two overlap.
struct ContactPoint {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float separation = 0.0f;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What a collision hook learns about the other side. Pointers are valid during the hook only.
struct Collision {
  static constexpr int kMaxContacts = 4;

  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other collider's body, null for a static collider
  GameObject* gameObject = nullptr;  // the other collider's object
  Transform* transform = nullptr;    // the other collider's transform
  Vec3 relativeVelocity{0.0f};       // the other body's velocity minus this one's
  std::array<ContactPoint, kMaxContacts> contacts{};
  int contactCount = 0;  // zero for an exit

  std::span<const ContactPoint> Contacts() const {
    return {contacts.data(), static_cast<size_t>(contactCount)};
  }
};

}  // namespace engine
