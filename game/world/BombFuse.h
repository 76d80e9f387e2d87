#pragma once

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"

// The win routine's bomb: once thrown (its body no longer kinematic) it burns for fuseSeconds, then
// goes off in its explosion and is removed, so no lit bomb is left lying on the floor.
class BombFuse : public engine::Behaviour {
 public:
  float fuseSeconds = 1.2f;
  engine::AssetRef<engine::Template> explosion;
  engine::Ref<engine::Rigidbody> body;

  template <class F>
  static void Describe(F& f) {
    f.Field("fuseSeconds", &BombFuse::fuseSeconds);
    f.Field("explosion", &BombFuse::explosion);
    f.Field("body", &BombFuse::body);
  }

  void Update() override;

 private:
  float _burnt = 0.0f;
  bool _done = false;
};
