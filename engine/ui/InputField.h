#pragma once

#include <array>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// Which characters a text field accepts.
enum class ContentType {
  Standard,       // anything
  IntegerNumber,  // digits, and a minus sign first
  DecimalNumber,  // digits, one decimal point, and a minus sign first
};

template <class E>
struct EnumNames;
template <>
struct EnumNames<ContentType> {
  static constexpr std::array<const char*, 3> names{"Standard", "IntegerNumber", "DecimalNumber"};
};

// A one-line text field. A click gives it the keyboard focus; while focused it takes the typed text,
// erase and enter keys of the input state (InputState::textInput, backspaces, submit). Enter, or a press
// outside the field, ends the edit and raises onEndEdit. The text is shown on the text component, and
// the placeholder graphic is shown while the text is empty.
class InputField final : public Selectable, public PointerClickHandler {
 public:
  const std::string& GetText() const { return text_; }
  // Applies the content type and the character limit; raises onValueChanged when the text changes.
  void SetText(std::string text) { Set(std::move(text), true); }
  void SetTextWithoutNotify(std::string text) { Set(std::move(text), false); }
  // Most characters the text may have; 0 means no limit.
  int CharacterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int n);
  ContentType GetContentType() const { return contentType_; }
  void SetContentType(ContentType t);

  Text* TextComponent() const { return textComponent_.Get(); }
  void SetTextComponent(Text* t);
  Graphic* Placeholder() const { return placeholder_.Get(); }
  void SetPlaceholder(Graphic* g);

  bool IsFocused() const { return focused_; }
  // Takes or gives up the keyboard focus (through the event system).
  void ActivateInputField();
  void DeactivateInputField();

  UiEvent<const std::string&>& OnValueChanged() { return onValueChanged_; }
  UiEvent<const std::string&>& OnEndEdit() { return onEndEdit_; }

  void OnPointerClick(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnKeyboard(const InputState& input) override;
  void OnEnable() override;
  void OnDisable() override;

  template <class F>
  static void Describe(F& f) {
    Selectable::Describe(f);
    f.Field("text", &InputField::text_);
    f.Field("characterLimit", &InputField::characterLimit_);
    f.Field("contentType", &InputField::contentType_);
    f.Field("textComponent", &InputField::textComponent_);
    f.Field("placeholder", &InputField::placeholder_);
    f.Field("onValueChanged", &InputField::onValueChanged_);
    f.Field("onEndEdit", &InputField::onEndEdit_);
  }

 private:
  void Set(std::string text, bool notify);
  std::string Filtered(std::string_view text) const;
  void UpdateDisplay();

  std::string text_;
  int characterLimit_ = 0;
  ContentType contentType_ = ContentType::Standard;
  Ref<Text> textComponent_;
  Ref<Graphic> placeholder_;
  UiEvent<const std::string&> onValueChanged_;
  UiEvent<const std::string&> onEndEdit_;
  bool focused_ = false;
};

}  // namespace engine
