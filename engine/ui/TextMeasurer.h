#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

enum class FontStyle { Normal, Bold, Italic, BoldItalic };

template <class E>
struct EnumNames;
template <>
struct EnumNames<FontStyle> {
  static constexpr std::array<const char*, 4> names{"Normal", "Bold", "Italic", "BoldItalic"};
};

// Measures text for layout. Headless worlds use the built-in metrics; a window may install one that
// asks the real font (UiSystem::SetTextMeasurer).
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Width of one line of UTF-8 text (no line breaks), in the units of fontSize.
  virtual float LineWidth(std::string_view line, std::string_view font, FontStyle style,
                          float fontSize) const = 0;
  // Distance between the baselines of two lines at line spacing 1.
  virtual float LineHeight(std::string_view font, FontStyle style, float fontSize) const = 0;
};

// The advance widths of DejaVu Sans (regular and bold) for Latin text, an estimate for other scripts;
// no kerning. Close to what the window's font draws, which is what layout code needs.
class BuiltinTextMeasurer final : public TextMeasurer {
 public:
  float LineWidth(std::string_view line, std::string_view font, FontStyle style,
                  float fontSize) const override;
  float LineHeight(std::string_view font, FontStyle style, float fontSize) const override;
  // Advance of one character in ems.
  static float Advance(uint32_t codePoint, FontStyle style);
};

// UTF-8 helpers: characters in s; byte length of the first count characters; start of the last one.
size_t Utf8Length(std::string_view s);
size_t Utf8Prefix(std::string_view s, size_t count);
size_t Utf8LastCharStart(std::string_view s);

}  // namespace engine
