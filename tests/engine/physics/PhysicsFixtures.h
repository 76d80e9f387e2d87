/*
 * Builds small physics scenes for the tests and records which contact hooks fire in them. The
 * builders create an object in the given World, place it and attach a collider; AddBody then adds
 * a Rigidbody to such an object. A ContactLog added as a component turns each hook into one
 * journal line, which the tests count by hook name.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/TestWorld.h"

namespace physics_test {

using namespace engine;

// Writes every contact hook to a journal as "<hook> <other object>".
class ContactLog : public Behaviour {
 public:
  std::vector<std::string> lines;
  void OnTriggerEnter(Collider& other) override { Note("trigger-enter", other); }
  void OnTriggerExit(Collider& other) override { Note("trigger-exit", other); }
  void OnCollisionEnter(const Collision& c) override {
    Note("collision-enter", *c.collider);
    // Overwritten on each enter, so this holds the latest contact only; the journal keeps the
    // whole sequence.
    lastEnter = c;
  }
  void OnCollisionExit(const Collision& c) override { Note("collision-exit", *c.collider); }
  int Count(const std::string& hook) const {
    int n = 0;
    // The added space and the match at position 0 make the hook a whole first word, so text in an
    // object's name can't be counted.
    for (const auto& l : lines)
      if (l.rfind(hook + " ", 0) == 0) ++n;
    return n;
  }
  Collision lastEnter;

 private:
  void Note(const char* hook, Collider& other) {
    lines.push_back(std::string(hook) + " " + other.GetGameObject().Name());
  }
};

inline GameObject* MakeBox(World& w, const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
  GameObject* go = w.CreateObject(name);
  go->GetTransform().SetPosition(pos);
  auto* box = go->AddComponent<BoxCollider>();
  box->SetSize(size);
  box->SetTrigger(trigger);
  return go;
}

inline GameObject* MakeSphere(World& w, const std::string& name, Vec3 pos, float radius,
                              bool trigger = false) {
  GameObject* go = w.CreateObject(name);
  go->GetTransform().SetPosition(pos);
  auto* s = go->AddComponent<SphereCollider>();
  s->SetRadius(radius);
  s->SetTrigger(trigger);
  return go;
}

// A 40 x 1 x 40 floor whose top is at y = 0.
inline GameObject* MakeFloor(World& w) {
  // Centre at -0.5 plus half the height of 1 gives the top at 0.
  return MakeBox(w, "floor", {0, -0.5f, 0}, {40, 1, 40});
}

inline Rigidbody* AddBody(GameObject* go, bool kinematic = false, bool gravity = true) {
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetKinematic(kinematic);
  rb->SetUseGravity(gravity);
  return rb;
}

}  // namespace physics_test
