#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Prefetch.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentCast.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;
class World;
struct TypeInfo;

// A scene object: name, tag, layer, active flag, a transform and components. Created and destroyed
// through its World, which owns it.
class GameObject final : public Object {
 public:
  ~GameObject() override;

  World& GetWorld() const { return *world_; }
  Transform& GetTransform() const { return *transform_; }
  Scene* GetScene() const { return scene_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  // Moving to another layer takes effect for physics at once.
  void SetLayer(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  // Active itself and every parent active.
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  // False from the moment a destruction was requested (it happens at the end of the frame).
  bool IsAlive() const { return !destroyPending_; }

  // Components. AddComponent on an active object runs Awake (and OnEnable) at once.
  template <class T>
  T* AddComponent();
  Component* AddComponent(const TypeInfo& type);
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    GetComponents(out);
    return out;
  }
  // Searches this object, then its children depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren(out, includeInactive);
    return out;
  }
  // Asks the memory system for its transform and layer, which the passes over many objects read
  // (a read-ahead: changes nothing).
  void PrefetchTransformAndLayer() const {
    engine::Prefetch(&transform_);
    engine::Prefetch(&layer_);
  }
  // Searches this object, then its parents.
  template <class T>
  T* GetComponentInParent() const;

 private:
  friend class World;
  friend class Transform;
  GameObject(World& world, std::string name);
  Component* Attach(std::unique_ptr<Component> c, const TypeInfo* type, bool runHooks);

  World* world_;
  Scene* scene_ = nullptr;
  size_t rootSlot_ = 0;  // its place in the world's root list while it is a root
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set once the object joins the world
  bool awoken_ = false;             // became active at least once
  bool destroyPending_ = false;
  bool dontDestroyOnLoad_ = false;
  bool staged_ = false;  // being built from data; hooks wait until it is complete
};

// ---- templates ---------------------------------------------------------------------------------

template <class T>
T* GameObject::AddComponent() {
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::make_unique<T>();
  return static_cast<T*>(Attach(std::move(c), nullptr, true));
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (!c->destroyed_)
      if (T* t = ComponentCast<T>(c.get())) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& c : components_)
    if (!c->destroyed_)
      if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->Children())
    if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  GetComponents(out);
  for (Transform* child : transform_->Children())
    child->GetGameObject().GetComponentsInChildren(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->Parent())
    if (T* c = t->GetGameObject().GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

}  // namespace engine
