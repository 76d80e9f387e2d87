#pragma once

#include <filesystem>
#include <memory>

#include "engine/ui/TextMeasurer.h"

namespace engine {

namespace gl {
class FontSet;
}

// Measures interface text with the font files the window draws with (SDL_ttf): kerning and every script
// the font covers. Sizes are measured once at a reference size and scaled.
class FontTextMeasurer final : public TextMeasurer {
 public:
  explicit FontTextMeasurer(std::filesystem::path assetsDir);
  ~FontTextMeasurer() override;

  // Whether a font could be opened; otherwise the built-in metrics answer.
  bool Ready() const;
  float LineWidth(std::string_view line, std::string_view font, FontStyle style,
                  float fontSize) const override;
  float LineHeight(std::string_view font, FontStyle style, float fontSize) const override;

 private:
  std::unique_ptr<gl::FontSet> fonts_;
  BuiltinTextMeasurer fallback_;
  mutable std::string scratch_;
};

}  // namespace engine
