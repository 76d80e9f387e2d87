/*
 * Loads sprites and texts as GL textures and hands them out by name or by content. A sprite goes
 * from file to pixels in Decode, which makes no GL calls and so can run on several threads, then
 * to the GPU in Keep on the calling thread; text goes through FontSet, SDL_ttf and Upload. Both
 * are flipped to bottom row first on the way. Failures are cached as entries with id 0, so a
 * missing sprite isn't read from disk at each draw. The GL context must be current for the
 * constructor and destructor too.
 */
#include "engine/render/gl/GlTextures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"
#include "engine/render/MipChain.h"
#include "engine/render/OpaqueRect.h"

namespace engine::gl {

namespace {

// Text textures not drawn for this many frames are freed (swept once a second).
constexpr int64_t kTextKeepFrames = 120;
constexpr int64_t kSweepFrames = 60;
// SVG sprites are rasterised with at least this many pixels on their longer side.
constexpr int kMinSvgPixels = 256;
// Threads that decode sprite files at once.
constexpr size_t kDecodeThreads = 4;

// The error_code overload turns a filesystem error into false instead of an exception, which would
// end the program if it escaped a decoding thread.
bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

// Takes ownership of s and frees it whether or not the conversion works; null passes through, so a
// loader call can be wrapped directly. RGBA32 puts the bytes in memory as R, G, B, A on any byte
// order, as GL_RGBA with GL_UNSIGNED_BYTE reads them.
SDL_Surface* ToRgba(SDL_Surface* s) {
  if (!s) return nullptr;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  return c;
}

// Loads at the file's own size to learn its proportions, then rasterises small pictures again
// rather than stretching their pixels. A 24x12 picture gives k = 256 / 24 and is drawn anew at
// 256x128.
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
  // Fonts must be closed before TTF_Quit shuts the library down.
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
  fonts_.clear();
  if (ready_) TTF_Quit();
}

TTF_Font* FontSet::Get(std::string_view name, int pixelSize) {
  if (!ready_) return nullptr;
  // Clamped before the key is built, so sizes 600 and 512 share one opened font.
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
  // A failure is stored as null too, so the file isn't tried again at this size; reported_ keeps
  // other sizes of the same name from logging again.
  fonts_.emplace(std::move(key), font);
  return font;
}

// ---- textures ----------------------------------------------------------------------------------

TextureCache::TextureCache(const Api& api, std::filesystem::path assetsDir)
    : api_(api), assetsDir_(assetsDir), fonts_(std::move(assetsDir)) {
  // the picture formats' start-up happens here, once, not inside the decoding threads
  IMG_Init(IMG_INIT_PNG);
  const uint8_t white[4] = {255, 255, 255, 255};
  white_.id = Upload(white, 1, 1, 4);
  white_.width = white_.height = 1;
}

void TextureCache::Free(Texture& t) {
  if (t.id) api_.DeleteTextures(1, &t.id);
  t.id = 0;
}

// pitch is the source's bytes per row, padding included; the copy in flip_ is packed at width * 4.
// With 2x3 pixels row is 8, and source row 0 lands at byte 16, the last row.
GLuint TextureCache::Upload(const void* pixels, int width, int height, int pitch) {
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
  // The default minifying filter needs mipmaps; with level 0 alone the texture would be
  // incomplete.
  api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  return id;
}

struct TextureCache::Decoded {
  std::vector<MipLevel> levels;  // the picture (bottom row first) and its mipmaps; empty: unreadable
  TexelRect opaque;              // of the picture, bottom row first
  std::string error;
};

// Touches neither key_ nor the maps, which lets several threads run it at the same time.
TextureCache::Decoded TextureCache::Decode(const std::string& name) const {
  Decoded d;
  const auto png = assetsDir_ / "sprites" / (name + ".png");
  const auto svg = assetsDir_ / "sprites" / (name + ".svg");
  SDL_Surface* s = nullptr;
  if (Exists(png))
    s = ToRgba(IMG_Load(png.c_str()));
  else if (Exists(svg))
    s = ToRgba(LoadSvg(svg));
  // SDL keeps its error text per thread, so IMG_GetError is read here, where loading failed, and
  // not later in Keep.
  if (!s) {
    if (!Exists(png) && !Exists(svg))
      d.error = "sprite \"" + name + "\": no file " + png.string() + " or " + svg.string();
    else
      d.error = "sprite \"" + name + "\": cannot read " + (Exists(png) ? png : svg).string() + ": " +
                IMG_GetError();
    return d;
  }
  // GL takes the bottom row first; the mipmaps are made here rather than by the driver, which on a
  // software rasteriser compiles shaders for it on the first sprite
  MipLevel base;
  base.width = s->w;
  base.height = s->h;
  const size_t row = static_cast<size_t>(s->w) * 4;
  base.rgba.resize(row * static_cast<size_t>(s->h));
  SDL_LockSurface(s);
  const auto* src = static_cast<const uint8_t*>(s->pixels);
  for (int y = 0; y < s->h; ++y)
    std::memcpy(base.rgba.data() + row * static_cast<size_t>(s->h - 1 - y),
                src + static_cast<size_t>(s->pitch) * static_cast<size_t>(y), row);
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  d.opaque = OpaqueRect(base.rgba.data(), base.width, base.height);
  std::vector<MipLevel> mips = BuildMipChain(base.rgba.data(), base.width, base.height);
  d.levels.reserve(mips.size() + 1);
  // The full picture must come first: Keep uses the index as the GL mipmap level and takes the
  // texture's size from the front.
  d.levels.push_back(std::move(base));
  for (MipLevel& m : mips) d.levels.push_back(std::move(m));
  return d;
}

Texture& TextureCache::Keep(const std::string& name, Decoded& d) {
  Texture t;
  if (!d.levels.empty()) {
    api_.GenTextures(1, &t.id);
    api_.BindTexture(GL_TEXTURE_2D, t.id);
    api_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t level = 0; level < d.levels.size(); ++level) {
      const MipLevel& m = d.levels[level];
      api_.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, m.width, m.height, 0, GL_RGBA,
                      GL_UNSIGNED_BYTE, m.rgba.data());
    }
    // Tells GL where the chain ends; by default it expects levels down to 1x1 and treats the
    // texture as incomplete if one is absent.
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(d.levels.size() - 1));
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    t.width = d.levels.front().width;
    t.height = d.levels.front().height;
    // Texels become texture coordinates: in a picture 64 wide, x0 = 16 and x1 = 48 give 0.25 and
    // 0.75.
    if (!d.opaque.Empty()) {
      const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
      t.opaqueMin[0] = static_cast<float>(d.opaque.x0) / w,
      t.opaqueMin[1] = static_cast<float>(d.opaque.y0) / h;
      t.opaqueMax[0] = static_cast<float>(d.opaque.x1) / w,
      t.opaqueMax[1] = static_cast<float>(d.opaque.y1) / h;
    }
    d.levels.clear();
  } else {
    Log::Error(d.error);
  }
  // Stored also when decoding failed, with id 0. References into an unordered_map survive
  // rehashing, so the returned one stays good as more sprites are added.
  return sprites_.emplace(name, t).first->second;
}

const Texture* TextureCache::Sprite(std::string_view name, int64_t frame) {
  key_.assign(name);
  auto it = sprites_.find(key_);
  Texture* t = nullptr;
  if (it != sprites_.end()) {
    t = &it->second;
  } else {
    Decoded d = Decode(key_);
    t = &Keep(key_, d);
  }
  t->lastUsed = frame;
  return t->id ? t : nullptr;
}

struct TextureCache::Pending {
  std::vector<std::string> names;
  std::vector<Decoded> decoded;
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  void Work(const TextureCache& cache) {
    // fetch_add gives each index to one thread, so the threads write different elements of decoded
    // and need no lock.
    for (size_t i; (i = next.fetch_add(1)) < names.size();) decoded[i] = cache.Decode(names[i]);
  }
};

TextureCache::~TextureCache() {
  // This may still add textures to sprites_, so it must come before the loop that frees them.
  FinishPrefetch();  // no thread outlives the cache
  Free(white_);
  for (auto& [name, t] : sprites_) Free(t);
  for (auto& [key, t] : texts_) Free(t);
}

void TextureCache::Prefetch(const std::vector<std::string_view>& names) {
  StartPrefetch(names);
  if (pending_) pending_->Work(*this);  // this thread helps
  FinishPrefetch();
}

void TextureCache::StartPrefetch(const std::vector<std::string_view>& names) {
  FinishPrefetch();
  std::vector<std::string> missing;
  for (std::string_view n : names) {
    if (n.empty()) continue;
    key_.assign(n);
    if (sprites_.count(key_) || std::find(missing.begin(), missing.end(), key_) != missing.end()) continue;
    missing.push_back(key_);
  }
  if (missing.empty()) return;
  pending_ = std::make_unique<Pending>();
  Pending& p = *pending_;
  p.names = std::move(missing);
  // Sized before the threads start, since they write into it and it must not move.
  p.decoded.resize(p.names.size());
  // the caller's thread may help (Prefetch), so one thread fewer than the work could use
  const size_t threads = std::min<size_t>(
      {p.names.size(), kDecodeThreads, std::max<size_t>(1, std::thread::hardware_concurrency())});
  // Ten names on eight cores give min(10, 4, 8) = 4, so three threads start. A single name starts
  // none and is decoded by the caller.
  for (size_t k = 1; k < threads; ++k) p.threads.emplace_back([this, &p] { p.Work(*this); });
}

void TextureCache::FinishPrefetch() {
  if (!pending_) return;
  Pending& p = *pending_;
  p.Work(*this);  // what no thread took yet
  // Joining makes the threads' results visible here, so it must come before the Keep loop. The
  // uploads stay on the caller's thread, where the GL context is current.
  for (std::thread& th : p.threads) th.join();
  for (size_t i = 0; i < p.names.size(); ++i) Keep(p.names[i], p.decoded[i]);
  pending_.reset();
}

const Texture* TextureCache::Text(std::string_view text, std::string_view font, int pixelSize, int alignX,
                                  int64_t frame) {
  if (text.empty()) return nullptr;
  // The key joins font, size, alignment and text, with a separator so that neighbouring fields
  // can't run together: size 24, centred, with text "1" differs from size 241. The free-form text
  // comes last.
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
      // The alignment is a setting of the font, which FontSet shares between texts, so it is set
      // before each rendering.
      TTF_SetFontWrappedAlign(f, alignX == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                 : alignX == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                               : TTF_WRAPPED_ALIGN_CENTER);
      const std::string copy(text);  // SDL_ttf wants a terminated string
      SDL_Surface* s =
          ToRgba(TTF_RenderUTF8_Blended_Wrapped(f, copy.c_str(), SDL_Color{255, 255, 255, 255}, 0));
      if (s) {
        SDL_LockSurface(s);
        t.id = Upload(s->pixels, s->w, s->h, s->pitch);
        SDL_UnlockSurface(s);
        t.width = s->w;
        t.height = s->h;
        SDL_FreeSurface(s);
      }
    }
    // A text that couldn't be drawn is kept with id 0 and not tried again until EndFrame drops the
    // entry.
    it = texts_.emplace(key_, t).first;
  }
  it->second.lastUsed = frame;
  return it->second.id ? &it->second : nullptr;
}

// Pointers from Text last until a sweep here erases their entry. A text last used at frame 100
// survives a sweep at 180 (80 frames) and goes at 240 (140, over 120).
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
