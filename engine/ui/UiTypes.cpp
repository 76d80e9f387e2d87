/*
 * Makes the interface components known by name: the components themselves in the TypeRegistry, and
 * some of their methods in UiActions.
 */
#include "engine/scene/EngineTypes.h"
#include "engine/scene/Type.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectViewport.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiActions.h"

namespace engine {

void RegisterUiTypes() {
  auto& types = TypeRegistry::Get();
  types.Register<RectTransform>("RectTransform");
  types.Register<Canvas>("Canvas");
  types.Register<CanvasGroup>("CanvasGroup");
  types.Register<Image>("Image");
  types.Register<Text>("Text");
  types.Register<Button>("Button");
  types.Register<Slider>("Slider");
  types.Register<InputField>("InputField");
  types.Register<Joystick>("Joystick");
  types.Register<RectViewport>("RectViewport");

  // methods that interface events may call from data
  auto& actions = UiActions::Get();
  // The strings are what data refers to, so renaming one breaks the data that uses it even when
  // the C++ method stays. A name may repeat, as SetText does, because it is registered per
  // component type.
  actions.Register<Button>("Click", &Button::Click);
  actions.Register<Slider>("SetValue", &Slider::SetValue);
  actions.Register<InputField>("SetText", &InputField::SetText);
  actions.Register<Image>("SetSprite", &Image::SetSprite);
  actions.Register<Text>("SetText", &Text::SetText);
  actions.Register<CanvasGroup>("SetAlpha", &CanvasGroup::SetAlpha);
  // The method is named through Selectable, so its pointer does not tell which control is meant;
  // the control and argument types are spelled out instead.
  actions.Register<Button, bool>("SetInteractable", &Selectable::SetInteractable);
  actions.Register<Slider, bool>("SetInteractable", &Selectable::SetInteractable);
  actions.Register<InputField, bool>("SetInteractable", &Selectable::SetInteractable);
}

}  // namespace engine
