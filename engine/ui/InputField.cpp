/*
 * Edits one line of text from the keyboard while the field has the focus. Text typed or set by
 * code passes through Set, which filters it, stores it, refreshes the display and then raises
 * onValueChanged if asked. Focus is requested from the event system; OnSelect and OnDeselect keep
 * focused_ in step.
 */
#include "engine/ui/InputField.h"

#include "engine/input/InputState.h"
#include "engine/scene/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/TextMeasurer.h"

namespace engine {

// With DecimalNumber, "-1.5.2" gives "-1.52". With IntegerNumber and a limit of 3, "-1a23" gives
// "-12": rejected characters do not count toward the limit.
std::string InputField::Filtered(std::string_view in) const {
  std::string out;
  out.reserve(in.size());
  size_t chars = 0;
  bool point = false;
  for (size_t i = 0; i < in.size();) {
    // one UTF-8 character
    size_t len = 1;
    const auto b = static_cast<unsigned char>(in[i]);
    if (b >= 0xF0)
      len = 4;
    else if (b >= 0xE0)
      len = 3;
    else if (b >= 0xC0)
      len = 2;
    // A sequence cut off at the end of the input is taken as far as it goes.
    len = std::min(len, in.size() - i);
    const std::string_view ch = in.substr(i, len);
    i += len;
    if (ch == "\n" || ch == "\r") continue;  // one line only
    if (contentType_ != ContentType::Standard) {
      const char c = ch[0];
      const bool digit = len == 1 && c >= '0' && c <= '9';
      const bool minus = len == 1 && c == '-' && out.empty();
      const bool dot = len == 1 && c == '.' && contentType_ == ContentType::DecimalNumber && !point;
      if (!digit && !minus && !dot) continue;
      point = point || dot;
    }
    if (characterLimit_ > 0 && chars >= static_cast<size_t>(characterLimit_)) break;
    out.append(ch);
    ++chars;
  }
  return out;
}

void InputField::Set(std::string text, bool notify) {
  std::string next = Filtered(text);
  if (next == text_) {
    UpdateDisplay();
    return;
  }
  text_ = std::move(next);
  UpdateDisplay();
  if (notify) onValueChanged_.Invoke(text_);
}

void InputField::SetCharacterLimit(int n) {
  characterLimit_ = std::max(n, 0);
  // Filters the present text again, so a lower limit cuts it at once and raises onValueChanged.
  SetText(text_);
}

void InputField::SetContentType(ContentType t) {
  contentType_ = t;
  SetText(text_);
}

void InputField::SetTextComponent(Text* t) {
  textComponent_ = t;
  UpdateDisplay();
}

void InputField::SetPlaceholder(Graphic* g) {
  placeholder_ = g;
  UpdateDisplay();
}

void InputField::UpdateDisplay() {
  if (Text* t = textComponent_.Get()) t->SetText(text_);
  if (Graphic* p = placeholder_.Get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  if (IsInteractable()) EventSystem::Of(GetWorld()).SetSelected(this);
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  EventSystem& es = EventSystem::Of(GetWorld());
  // If the selection is already elsewhere, OnDeselect is called directly so the edit still ends.
  if (es.Selected() == this)
    es.SetSelected(nullptr);
  else
    OnDeselect();
}

void InputField::OnPointerClick(PointerEventData&) {
  ActivateInputField();
}

void InputField::OnSelect() {
  focused_ = true;
}

void InputField::OnDeselect() {
  if (!focused_) return;
  // Cleared before the event, so a listener that calls DeactivateInputField does not raise
  // onEndEdit twice.
  focused_ = false;
  onEndEdit_.Invoke(text_);
}

void InputField::OnKeyboard(const InputState& in) {
  if (!focused_ || (in.backspaces <= 0 && in.textInput.empty() && !in.submit)) return;
  std::string next = text_;
  // Erases come before typed text: "abc" with one backspace and "d" becomes "abd", with a single
  // onValueChanged.
  for (int i = 0; i < in.backspaces && !next.empty(); ++i) next.erase(Utf8LastCharStart(next));
  next += in.textInput;
  if (next != text_) SetText(std::move(next));
  // Comes last so that onEndEdit gets the text with this frame's typing.
  if (in.submit) DeactivateInputField();
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  UpdateDisplay();
}

void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

}  // namespace engine
