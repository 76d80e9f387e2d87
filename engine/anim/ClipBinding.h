#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/scene/Object.h"

namespace engine {

class AnimationTarget;
class Component;
class GameObject;
class Transform;

// The parts of one object tree that one clip animates, looked up once: for each curve the target
// transform (or component), and for each event the handler slot of the
// player. Parts are weak handles; a curve whose part is missing is skipped.
struct ClipBinding {
  // A Custom curve's component.
  struct Target {
    Ref<Component> component;           // the component that took the property
    AnimationTarget* target = nullptr;  // the same component, valid while component is alive
  };
  struct Part {
    const AnimationClip::Curve* curve = nullptr;
    Ref<Transform> transform;  // the object at the curve's path
    int hint = 0;              // key segment of the last sample
    int custom = -1;           // Custom: the index of its target, when a component took the property
  };

  // What every pose write reads first (the parts and the generation), in one line
  std::vector<Part> parts;  // one per curve, in curve order
  uint32_t generation = 0;  // grows with every Resolve
  bool missing = false;     // some curve found no part when last resolved
  bool warned = false;      // the missing parts were logged (once per binding)
  std::vector<Target> targets;
  std::vector<int> eventSlots;  // one per clip event: the player's handler slot for its name
  std::shared_ptr<const AnimationClip> clip;

  // Looks every curve's part up below root. Custom properties go to the first AnimationTarget of the
  // part's object that accepts the curve's first value. Logs the parts it cannot find, the first time.
  void Resolve(GameObject& root);
  // A part found earlier has been destroyed since.
  bool Stale() const;
};

}  // namespace engine
