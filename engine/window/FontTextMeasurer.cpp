#include "engine/window/FontTextMeasurer.h"

#include <SDL_ttf.h>

#include "engine/render/gl/GlTextures.h"

namespace engine {

namespace {
// Widths are measured at this many pixels and scaled linearly.
constexpr int kReferenceSize = 64;
}  // namespace

FontTextMeasurer::FontTextMeasurer(std::filesystem::path assetsDir)
    : fonts_(std::make_unique<gl::FontSet>(std::move(assetsDir))) {}

FontTextMeasurer::~FontTextMeasurer() = default;

bool FontTextMeasurer::Ready() const {
  return fonts_->Get({}, kReferenceSize) != nullptr;
}

// The renderer draws every style with the named font, so the style does not change the metrics here.
float FontTextMeasurer::LineWidth(std::string_view line, std::string_view font, FontStyle style,
                                  float fontSize) const {
  TTF_Font* f = fonts_->Get(font, kReferenceSize);
  if (!f) return fallback_.LineWidth(line, font, style, fontSize);
  if (line.empty()) return 0.0f;
  scratch_.assign(line);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, scratch_.c_str(), &w, &h) != 0) return fallback_.LineWidth(line, font, style, fontSize);
  return static_cast<float>(w) * fontSize / static_cast<float>(kReferenceSize);
}

float FontTextMeasurer::LineHeight(std::string_view font, FontStyle style, float fontSize) const {
  TTF_Font* f = fonts_->Get(font, kReferenceSize);
  if (!f) return fallback_.LineHeight(font, style, fontSize);
  return static_cast<float>(TTF_FontLineSkip(f)) * fontSize / static_cast<float>(kReferenceSize);
}

}  // namespace engine
