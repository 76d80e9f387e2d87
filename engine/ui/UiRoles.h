#pragma once

#include "engine/scene/GameObject.h"

namespace engine {

// go.GetComponent<T>() for the interface's own final classes that mark their instances with a role
// (Canvas: kUiCanvas, RectTransform: kUiRectTransform): the first live component with the role, found
// without a cast. The layout and every rectangle query ask it of each element and its parents.
template <class T>
T* FindUiComponent(const GameObject& go, Component::UiRole role) {
  for (const auto& c : go.Components())
    if (c->IsAlive() && c->HasUiRole(role)) return static_cast<T*>(c.get());
  return nullptr;
}

}  // namespace engine
