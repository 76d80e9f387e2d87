#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Transform.h"

namespace engine {
class GameObject;
}

// Shows the weapon effect of a weapon tier: the first child of effectParent is the effect shown.
class Weapon : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> effectParent;

  template <class F>
  static void Describe(F& f) {
    f.Field("effectParent", &Weapon::effectParent);
  }

  // Shows the effect of CharacterManager's WeaponEffectTemplates[effectIndex]: an index beyond the list
  // changes nothing, the same effect is kept, an empty slot leaves no effect.
  void SetNewEffect(int effectIndex);
  // The effect shown now (the first child of effectParent that is not being destroyed), or null.
  engine::GameObject* CurrentEffect() const;
};
