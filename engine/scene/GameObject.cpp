/*
 * Changes an object's layer, active state and components and tells the World about it. While an
 * object is staged, SetActive only records the flag and Attach runs no hooks.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/Type.h"
#include "engine/scene/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() {
  Kill();
}

void GameObject::SetLayer(int layer) {
  if (layer == layer_) return;
  layer_ = layer;
  world_->NotifyLayerChanged(*this);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (staged_) return;
  // A root counts as having an active parent.
  Transform* parent = transform_->Parent();
  world_->UpdateActive(*this, parent ? parent->GetGameObject().ActiveInHierarchy() : true);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  return Attach(type.create(), &type, true);
}

Component* GameObject::Attach(std::unique_ptr<Component> c, const TypeInfo* type, bool runHooks) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  // The template AddComponent passes no type, so it is looked up by the component's dynamic type.
  raw->type_ = type ? type : TypeRegistry::Get().Find(std::type_index(typeid(*raw)));
  components_.push_back(std::move(c));
  if (transform_ && transform_->LaidOut()) world_->NoteUiChange();
  world_->RegisterComponent(*raw);
  if (runHooks && !staged_ && activeInHierarchy_) {
    raw->awoken_ = true;
    raw->Awake();
    // Awake may have disabled or destroyed the component, deactivated the object or already
    // triggered OnEnable, so all of this is checked afterwards.
    if (auto* b = AsBehaviour(raw))
      if (b->enabled_ && !b->destroyed_ && !b->enabledCalled_ && activeInHierarchy_)
        world_->OnEnableBehaviour(*b);
  }
  return raw;
}

}  // namespace engine
