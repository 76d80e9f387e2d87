/*
 * Keeps a light in its world's RenderSystem while enabled; the destructor also removes one that is
 * still registered.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderSystem.h"
#include "engine/scene/Transform.h"

namespace engine {

Light::~Light() {
  if (system_) system_->Remove(*this);
}

Vec3 Light::Direction() const {
  return GetTransform().Forward();
}

void Light::OnEnable() {
  RenderSystem::Of(GetWorld()).Add(*this);
}

void Light::OnDisable() {
  if (system_) system_->Remove(*this);
}

}  // namespace engine
