#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct BodyRec;
}

// How AddForce and AddTorque apply a vector:
//   Force           a force over the next step (depends on mass),
//   Acceleration    an acceleration over the next step (ignores mass),
//   Impulse         an instant change of momentum (velocity changes by v / mass),
//   VelocityChange  an instant change of velocity (ignores mass).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Axes a body may not move or turn along, in world space.
struct RigidbodyConstraints {
  bool freezePositionX = false;
  bool freezePositionY = false;
  bool freezePositionZ = false;
  bool freezeRotationX = false;
  bool freezeRotationY = false;
  bool freezeRotationZ = false;

  static RigidbodyConstraints None() { return {}; }
  static RigidbodyConstraints FreezeRotation() { return {false, false, false, true, true, true}; }
  bool operator==(const RigidbodyConstraints&) const = default;

  template <class F>
  static void Describe(F& f) {
    f.Field("freezePositionX", &RigidbodyConstraints::freezePositionX);
    f.Field("freezePositionY", &RigidbodyConstraints::freezePositionY);
    f.Field("freezePositionZ", &RigidbodyConstraints::freezePositionZ);
    f.Field("freezeRotationX", &RigidbodyConstraints::freezeRotationX);
    f.Field("freezeRotationY", &RigidbodyConstraints::freezeRotationY);
    f.Field("freezeRotationZ", &RigidbodyConstraints::freezeRotationZ);
  }
};

// A simulated body. Its colliders are those on its object and on children that have no nearer
// body of their own. A dynamic body's pose is written back to the transform after every physics step;
// moving the transform by code teleports the body. A kinematic body follows its transform (or
// MovePosition/MoveRotation) and pushes dynamic bodies without being pushed.
class Rigidbody : public Behaviour {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  float Mass() const { return mass_; }
  void SetMass(float mass);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool useGravity);
  bool IsKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  const RigidbodyConstraints& Constraints() const { return constraints_; }
  void SetConstraints(const RigidbodyConstraints& constraints);
  // Freezes (or frees) the rotation about all three axes.
  void SetFreezeRotation(bool freeze);
  // Linear and angular drag: velocity shrinks by 1 / (1 + drag * dt) every step.
  float Drag() const { return drag_; }
  void SetDrag(float drag);
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);

  // Velocity in metres per second, angular velocity in radians per second (world space).
  Vec3 Velocity() const;
  void SetVelocity(const Vec3& velocity);
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(const Vec3& angularVelocity);

  // Asks the memory system for what Velocity and SetVelocity will read, for a pass over many bodies
  // that calls this some bodies ahead: stage 0 the component itself, stage 1 (later) the body's
  // record, stage 2 (later still) Bullet's body. Changes nothing.
  void Prefetch(int stage) const;
  // Where Velocity() reads (this object's record pointer, the record's body pointer and the body's
  // velocity), for read-ahead hints taken well before the read: up to three addresses, returns how
  // many.
  int VelocityAddresses(const void* out[3]) const;

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

  // A kinematic body moves there during the next physics step (pushing what it meets) and its
  // transform follows after the step; a dynamic body is placed there at once.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);

  void WakeUp();
  void Sleep();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

  template <class F>
  static void Describe(F& f) {
    f.Field("mass", &Rigidbody::mass_);
    f.Field("useGravity", &Rigidbody::useGravity_);
    f.Field("isKinematic", &Rigidbody::isKinematic_);
    f.Field("constraints", &Rigidbody::constraints_);
    f.Field("drag", &Rigidbody::drag_);
    f.Field("angularDrag", &Rigidbody::angularDrag_);
  }

 private:
  friend class PhysicsWorld;
  void SettingsChanged();

  float mass_ = 1.0f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  // kept while the body is outside the simulation
  Vec3 velocity_{0.0f};
  Vec3 angularVelocity_{0.0f};

  PhysicsWorld* physics_ = nullptr;
  physics_detail::BodyRec* rec_ = nullptr;
};

}  // namespace engine
