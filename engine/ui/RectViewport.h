#pragma once

#include "engine/render/Camera.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"

namespace engine {

// Keeps a camera's viewport on this element's rectangle on screen, so that an overlay camera draws a
// 3D model inside a slot of the interface and follows the slot when the layout or the window changes.
class RectViewport final : public Behaviour {
 public:
  Ref<Camera> camera;

  template <class F>
  static void Describe(F& f) {
    f.Field("camera", &RectViewport::camera);
  }

  void OnEnable() override { Apply(); }
  void LateUpdate() override { Apply(); }
  // Sets the camera's viewport now.
  void Apply();
};

}  // namespace engine
