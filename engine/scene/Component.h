#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class GameObject;
class Transform;
class World;
struct TypeInfo;

// Something attached to a scene object. Every component type is registered in the type registry
// with its fields, so that scenes, templates and copies handle all of them the same way.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& GetGameObject() const { return *gameObject_; }
  Transform& GetTransform() const;
  World& GetWorld() const;
  const std::string& Name() const;
  // The registered type, or null for a type that was never registered (not loadable from data).
  const TypeInfo* Type() const { return type_; }
  // False from the moment a destruction of the component (or its object) was requested.
  bool IsAlive() const { return !destroyed_; }

  // What the interface canvas asks of every component of every element each frame, answered without
  // a cast: the interface base classes mark their instances when they are made.
  enum UiRole : uint8_t {
    kUiGraphic = 1,
    kUiSelectable = 2,
    kUiCanvasGroup = 4,
    kUiCanvas = 8,
    kUiRectTransform = 16,
  };
  bool HasUiRole(UiRole role) const { return (uiRoles_ & role) != 0; }
  // A Behaviour (answered without a cast, for the contact events asked of every component).
  bool IsBehaviour() const { return behaviour_; }

  template <class T>
  T* GetComponent() const;

  // Hooks. Awake runs once, when the object is first active; OnDestroy when the component goes away
  // (only if Awake ran).
  virtual void Awake() {}
  virtual void OnDestroy() {}

 protected:
  bool awokenFlag() const { return awoken_; }
  bool destroyedFlag() const { return destroyed_; }
  void AddUiRole(UiRole role) { uiRoles_ = static_cast<uint8_t>(uiRoles_ | role); }
  void MarkBehaviour() { behaviour_ = true; }
  // For interface components: a value the layout reads changed (see World::UiChanges).
  void NoteUiChange() const;

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool awoken_ = false;
  bool destroyed_ = false;  // destruction requested or done
  uint8_t uiRoles_ = 0;
  bool behaviour_ = false;
};

}  // namespace engine
