#pragma once

#include <functional>

#include "engine/physics/Collider.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "game/slingshot/CharacterMovementSystem.h"

namespace Pelmora::Slingshot {

class EnemyMovementSystem;

// Beside a shot unit's trigger volume: a unit that touches an enemy while it flies explodes and flings
// every enemy around it into the air.
class CharacterTrigger : public engine::Behaviour {
 public:
  // Reach of the blast, metres.
  static constexpr float BlastRadius = 5.0f;

  engine::Ref<CharacterMovementSystem> characterMovementSystem;
  engine::AssetRef<engine::Template> explosionVFX;
  engine::AssetRef<engine::Template> soulRedTemplate;
  engine::AssetRef<engine::Template> soulWhiteTemplate;
  engine::AssetRef<engine::Template> killRediusTemplate;

  template <class F>
  static void Describe(F& f) {
    f.Field("explosionVFX", &CharacterTrigger::explosionVFX);
    f.Field("soulRedTemplate", &CharacterTrigger::soulRedTemplate);
    f.Field("soulWhiteTemplate", &CharacterTrigger::soulWhiteTemplate);
    f.Field("killRediusTemplate", &CharacterTrigger::killRediusTemplate);
  }

  // Calls callBack with the T found on this trigger's own object when component's object carries a T.
  template <class T>
  void CheckCollider(engine::Component& component, const std::function<void(T*)>& callBack) {
    if (!component.GetGameObject().GetComponent<T>() || !callBack) return;
    callBack(GetGameObject().GetComponent<T>());
  }

  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void Blast();
};

}  // namespace Pelmora::Slingshot
