#include "engine/render/gl/GlTextures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"

namespace engine::gl {

namespace {

// Text textures not drawn for this many frames are freed (swept once a second).
constexpr int64_t kTextKeepFrames = 120;
constexpr int64_t kSweepFrames = 60;
// SVG sprites are rasterised with at least this many pixels on their longer side.
constexpr int kMinSvgPixels = 256;

bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

SDL_Surface* ToRgba(SDL_Surface* s) {
  if (!s) return nullptr;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  return c;
}

SDL_Surface* LoadSvg(const std::filesystem::path& file) {
  SDL_Surface* s = IMG_Load(file.c_str());
  if (!s) return nullptr;
  const int longer = std::max(s->w, s->h);
  if (longer <= 0 || longer >= kMinSvgPixels) return s;
  const float k = static_cast<float>(kMinSvgPixels) / static_cast<float>(longer);
  const int w = static_cast<int>(std::lround(s->w * k)), h = static_cast<int>(std::lround(s->h * k));
  SDL_FreeSurface(s);
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return nullptr;
  SDL_Surface* sized = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return sized;
}

}  // namespace

// ---- fonts -------------------------------------------------------------------------------------

std::filesystem::path FontFiles::Resolve(std::string_view name) const {
  const std::string n(name.empty() ? kDefaultFont : name);
  if (!assetsDir_.empty()) {
    const auto own = assetsDir_ / "fonts" / (n + ".ttf");
    if (Exists(own)) return own;
  }
  const auto system = std::filesystem::path(kSystemFontDir) / (n + ".ttf");
  if (Exists(system)) return system;
  const auto fallback = std::filesystem::path(kSystemFontDir) / (std::string(kDefaultFont) + ".ttf");
  if (Exists(fallback)) return fallback;
  return {};
}

FontSet::FontSet(std::filesystem::path assetsDir) : files_(std::move(assetsDir)) {
  ready_ = TTF_Init() == 0;
  if (!ready_) Log::Error(std::string("text: SDL_ttf does not start: ") + TTF_GetError());
}

FontSet::~FontSet() {
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
  fonts_.clear();
  if (ready_) TTF_Quit();
}

TTF_Font* FontSet::Get(std::string_view name, int pixelSize) {
  if (!ready_) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, 512);
  auto key = std::make_pair(std::string(name), pixelSize);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* font = nullptr;
  const auto file = files_.Resolve(name);
  if (!file.empty()) font = TTF_OpenFont(file.c_str(), pixelSize);
  if (!font && reported_.insert(key.first).second)
    Log::Error("text: no font \"" + key.first + "\" (looked in assets/fonts/ and " +
               FontFiles::kSystemFontDir + ")" +
               (file.empty() ? std::string() : std::string(": ") + TTF_GetError()));
  fonts_.emplace(std::move(key), font);
  return font;
}

// ---- textures ----------------------------------------------------------------------------------

TextureCache::TextureCache(const Api& api, std::filesystem::path assetsDir)
    : api_(api), assetsDir_(assetsDir), fonts_(std::move(assetsDir)) {
  const uint8_t white[4] = {255, 255, 255, 255};
  white_.id = Upload(white, 1, 1, 4, false);
  white_.width = white_.height = 1;
}

TextureCache::~TextureCache() {
  Free(white_);
  for (auto& [name, t] : sprites_) Free(t);
  for (auto& [key, t] : texts_) Free(t);
}

void TextureCache::Free(Texture& t) {
  if (t.id) api_.DeleteTextures(1, &t.id);
  t.id = 0;
}

GLuint TextureCache::Upload(const void* pixels, int width, int height, int pitch, bool mipmaps) {
  // GL takes the bottom row first
  const size_t row = static_cast<size_t>(width) * 4;
  flip_.resize(row * static_cast<size_t>(height));
  const auto* src = static_cast<const uint8_t*>(pixels);
  for (int y = 0; y < height; ++y)
    std::memcpy(flip_.data() + row * static_cast<size_t>(height - 1 - y),
                src + static_cast<size_t>(pitch) * static_cast<size_t>(y), row);
  GLuint id = 0;
  api_.GenTextures(1, &id);
  api_.BindTexture(GL_TEXTURE_2D, id);
  api_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  api_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flip_.data());
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmaps) {
    api_.GenerateMipmap(GL_TEXTURE_2D);
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  return id;
}

const Texture* TextureCache::Sprite(std::string_view name, int64_t frame) {
  key_.assign(name);
  auto it = sprites_.find(key_);
  if (it == sprites_.end()) {
    Texture t;
    const auto png = assetsDir_ / "sprites" / (key_ + ".png");
    const auto svg = assetsDir_ / "sprites" / (key_ + ".svg");
    SDL_Surface* s = nullptr;
    if (Exists(png))
      s = ToRgba(IMG_Load(png.c_str()));
    else if (Exists(svg))
      s = ToRgba(LoadSvg(svg));
    if (s) {
      SDL_LockSurface(s);
      t.id = Upload(s->pixels, s->w, s->h, s->pitch, true);
      SDL_UnlockSurface(s);
      t.width = s->w;
      t.height = s->h;
      SDL_FreeSurface(s);
    } else if (!Exists(png) && !Exists(svg)) {
      Log::Error("sprite \"" + key_ + "\": no file " + png.string() + " or " + svg.string());
    } else {
      Log::Error("sprite \"" + key_ + "\": cannot read " + (Exists(png) ? png : svg).string() + ": " +
                 IMG_GetError());
    }
    it = sprites_.emplace(key_, t).first;
  }
  it->second.lastUsed = frame;
  return it->second.id ? &it->second : nullptr;
}

const Texture* TextureCache::Text(std::string_view text, std::string_view font, int pixelSize, int alignX,
                                  int64_t frame) {
  if (text.empty()) return nullptr;
  key_.assign(font);
  key_ += '\x1f';
  key_ += std::to_string(pixelSize);
  key_ += '\x1f';
  key_ += static_cast<char>('0' + std::clamp(alignX, 0, 2));
  key_ += '\x1f';
  key_ += text;
  auto it = texts_.find(key_);
  if (it == texts_.end()) {
    Texture t;
    if (TTF_Font* f = fonts_.Get(font, pixelSize)) {
      TTF_SetFontWrappedAlign(f, alignX == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                 : alignX == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                               : TTF_WRAPPED_ALIGN_CENTER);
      const std::string copy(text);  // SDL_ttf wants a terminated string
      SDL_Surface* s =
          ToRgba(TTF_RenderUTF8_Blended_Wrapped(f, copy.c_str(), SDL_Color{255, 255, 255, 255}, 0));
      if (s) {
        SDL_LockSurface(s);
        t.id = Upload(s->pixels, s->w, s->h, s->pitch, false);
        SDL_UnlockSurface(s);
        t.width = s->w;
        t.height = s->h;
        SDL_FreeSurface(s);
      }
    }
    it = texts_.emplace(key_, t).first;
  }
  it->second.lastUsed = frame;
  return it->second.id ? &it->second : nullptr;
}

void TextureCache::EndFrame(int64_t frame) {
  if (frame - lastSweep_ < kSweepFrames) return;
  lastSweep_ = frame;
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame - it->second.lastUsed > kTextKeepFrames) {
      Free(it->second);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::gl
