/*
 * Answers a component's questions through its object, which must be set first.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

Transform& Component::GetTransform() const {
  return gameObject_->GetTransform();
}
// Does nothing while the component has no object yet.
void Component::NoteUiChange() const {
  if (gameObject_) gameObject_->GetWorld().NoteUiChange();
}

World& Component::GetWorld() const {
  return gameObject_->GetWorld();
}
const std::string& Component::Name() const {
  return gameObject_->Name();
}

}  // namespace engine
