#pragma once

#include "engine/scene/Behaviour.h"

class CharacterBase;
namespace engine {
class GameObject;
}

// Kills any player unit that touches it (a collision or a trigger contact). Contacts with anything not
// on the "Player" layer are ignored.
class Obstacle : public engine::Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}

  // The unit of an object on the "Player" layer, or null.
  static CharacterBase* PlayerUnitOf(engine::GameObject& go);

  // Called after each kill; nothing here.
  virtual void AfterEffect() {}
  // Whether a contact kills now.
  virtual bool IsArmed() const { return true; }

  void OnTriggerEnter(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void Touch(engine::GameObject& other);
};
