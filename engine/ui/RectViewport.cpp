/*
 * Turns an element's screen rectangle into a camera viewport given in fractions of the screen.
 */
#include "engine/ui/RectViewport.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void RectViewport::Apply() {
  Camera* cam = camera.Get();
  const auto* rect = GetGameObject().GetComponent<RectTransform>();
  if (!cam || !rect) return;
  const Vec2 screen = GetWorld().Input().screenSize;
  // Guards the divisions below; the camera keeps its previous viewport.
  if (screen.x < 1.0f || screen.y < 1.0f) return;
  const Rect r = rect->ScreenRect();
  // Sizes are floored at one pixel: width 0 on an 800-wide screen gives 1/800.
  cam->SetViewport({r.x / screen.x, r.y / screen.y, std::max(r.width, 1.0f) / screen.x,
                    std::max(r.height, 1.0f) / screen.y});
}

}  // namespace engine
