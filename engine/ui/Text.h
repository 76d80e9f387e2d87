#pragma once

#include <array>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextMeasurer.h"

namespace engine {

// Where text sits inside its rectangle.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

template <class E>
struct EnumNames;
template <>
struct EnumNames<TextAnchor> {
  static constexpr std::array<const char*, 9> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                    "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                    "LowerLeft",  "LowerCenter",  "LowerRight"};
};

// A text label. Lines break at '\n' only. The font size is in canvas units (it scales with the canvas
// and the element's Transform).
class Text final : public Graphic {
 public:
  Text() : Graphic(Color(0.196f, 0.196f, 0.196f, 1.0f)) {}
  Kind GraphicKind() const override { return Kind::Text; }

  const std::string& GetText() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  // A font of assets/fonts/ without extension; empty: the default font (DejaVu Sans).
  const std::string& Font() const { return font_; }
  void SetFont(std::string font) { font_ = std::move(font); }
  float FontSize() const { return fontSize_; }
  void SetFontSize(float size) { fontSize_ = size; }
  FontStyle GetFontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle s) { fontStyle_ = s; }
  TextAnchor Alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a) { alignment_ = a; }
  float LineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float s) { lineSpacing_ = s; }
  // With best fit the text is drawn smaller than its font size when its widest line would be wider than
  // its rectangle (never larger): a counter that grows to many digits stays inside its panel.
  bool BestFit() const { return bestFit_; }
  void SetBestFit(bool on) { bestFit_ = on; }
  // The size the text is drawn at in its rectangle's width: the font size, or less with best fit.
  float FittedFontSize(float rectWidth) const;

  // The width the text needs on one line per '\n' (the widest line), and the height of its lines, in
  // canvas units, measured with the world's text measurer.
  float PreferredWidth() const;
  float PreferredHeight() const;

  template <class F>
  static void Describe(F& f) {
    Graphic::Describe(f);
    f.Field("text", &Text::text_);
    f.Field("font", &Text::font_);
    f.Field("fontSize", &Text::fontSize_);
    f.Field("fontStyle", &Text::fontStyle_);
    f.Field("alignment", &Text::alignment_);
    f.Field("lineSpacing", &Text::lineSpacing_);
    f.Field("bestFit", &Text::bestFit_);
  }

 private:
  std::string text_;
  std::string font_;
  float fontSize_ = 14.0f;
  FontStyle fontStyle_ = FontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  float lineSpacing_ = 1.0f;
  bool bestFit_ = false;
};

}  // namespace engine
