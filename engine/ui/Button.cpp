#include "engine/ui/Button.h"

namespace engine {

void Button::Click() {
  if (IsInteractable()) onClick_.Invoke();
}

void Button::OnPointerClick(PointerEventData&) {
  Click();
}

}  // namespace engine
