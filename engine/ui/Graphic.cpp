/*
 * Finds a graphic's rectangle on its own object, invalidates the interface system when the graphic
 * is disabled, and lets animation write the alpha or colour through the setters.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRoles.h"
#include "engine/ui/UiSystem.h"

namespace engine {

RectTransform* Graphic::GetRectTransform() const {
  return FindUiComponent<RectTransform>(GetGameObject(), Component::kUiRectTransform);
}

void Graphic::OnDisable() {
  // the interface's element list may point at this graphic
  if (auto* ui = GetWorld().GetSystem<UiSystem>()) ui->Invalidate();
}

// The count must match the name, so no value past count is read; any other pair changes nothing
// and returns false.
bool Graphic::ApplyAnimated(std::string_view property, const float* values, int count) {
  if (property == "opacity" && count == 1) {
    SetAlpha(values[0]);
    return true;
  }
  if (property == "color" && count == 4) {
    SetColor({values[0], values[1], values[2], values[3]});
    return true;
  }
  return false;
}

}  // namespace engine
