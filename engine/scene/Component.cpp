#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"

namespace engine {

Transform& Component::GetTransform() const {
  return gameObject_->GetTransform();
}
World& Component::GetWorld() const {
  return gameObject_->GetWorld();
}
const std::string& Component::Name() const {
  return gameObject_->Name();
}

}  // namespace engine
