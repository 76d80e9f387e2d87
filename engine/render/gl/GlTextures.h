#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/gl/GlApi.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::gl {

struct Texture {
  GLuint id = 0;
  int width = 0;  // pixels
  int height = 0;
  int64_t lastUsed = 0;  // frame
  // A rectangle of fully opaque texels around the middle (texture coordinates; empty unless
  // opaqueMax > opaqueMin on both axes): sprites only.
  float opaqueMin[2] = {0.0f, 0.0f}, opaqueMax[2] = {0.0f, 0.0f};
};

// Finds font files: a font of assets/fonts/ (name without extension), else one of the system's DejaVu
// fonts by file name ("DejaVuSans-Bold"); empty names are DejaVu Sans.
class FontFiles {
 public:
  static constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/dejavu";
  static constexpr const char* kDefaultFont = "DejaVuSans";

  explicit FontFiles(std::filesystem::path assetsDir) : assetsDir_(std::move(assetsDir)) {}
  // The file of a font; empty when neither it nor the default exists.
  std::filesystem::path Resolve(std::string_view name) const;

 private:
  std::filesystem::path assetsDir_;
};

// Opened fonts by (name, pixel size). Needs SDL_ttf (initialised and shut down by the set).
class FontSet {
 public:
  explicit FontSet(std::filesystem::path assetsDir);
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  bool Ready() const { return ready_; }
  // The font at a size in pixels (clamped to 1..512); null when no font file can be opened.
  TTF_Font* Get(std::string_view name, int pixelSize);

 private:
  FontFiles files_;
  bool ready_ = false;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  std::unordered_set<std::string> reported_;
};

// The GPU textures of the interface and the materials: sprites of assets/sprites/ (PNG or SVG through
// SDL_image), texts rasterised with SDL_ttf (white, tinted when drawn) and a white pixel for plain
// colours. Sprites stay loaded; text textures unused for a while are freed.
//
// Rows are uploaded bottom first, so texture coordinate (0, 0) is the picture's lower-left corner.
class TextureCache {
 public:
  TextureCache(const Api& api, std::filesystem::path assetsDir);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  const Texture& White() const { return white_; }
  // A sprite by name (.png first, then .svg); null when missing or unreadable (reported once).
  const Texture* Sprite(std::string_view name, int64_t frame);
  // Loads the sprites of names not loaded yet, decoding their files on a few threads at once (the
  // first frame of a scene needs many); Sprite then finds them. Duplicates and empty names are fine.
  void Prefetch(const std::vector<std::string_view>& names);
  // Prefetch in two halves: the files are decoded on other threads while the caller goes on; the
  // finish waits for them and uploads (a new start finishes a pending one first).
  void StartPrefetch(const std::vector<std::string_view>& names);
  void FinishPrefetch();
  // One or more lines ('\n') of UTF-8 text at a pixel size, lines aligned 0 left, 1 centre, 2 right;
  // null for empty text or when no font is available.
  const Texture* Text(std::string_view text, std::string_view font, int pixelSize, int alignX, int64_t frame);
  // Frees text textures that were not drawn for a while.
  void EndFrame(int64_t frame);

  size_t SpriteCount() const { return sprites_.size(); }
  size_t TextCount() const { return texts_.size(); }

 private:
  struct Decoded;
  // Reads a sprite's file into RGBA pixels (no GL: safe on any thread).
  Decoded Decode(const std::string& name) const;
  // Uploads what Decode read (or reports why it could not) and keeps it under its name.
  Texture& Keep(const std::string& name, Decoded& d);
  // One level, no mipmaps (texts, the white pixel).
  GLuint Upload(const void* rgbaTopRowFirst, int width, int height, int pitch);
  void Free(Texture& t);

  const Api& api_;
  std::filesystem::path assetsDir_;
  FontSet fonts_;
  Texture white_;
  std::unordered_map<std::string, Texture> sprites_;  // id 0: missing
  std::unordered_map<std::string, Texture> texts_;
  std::string key_;  // reused lookup key
  std::vector<uint8_t> flip_;
  int64_t lastSweep_ = 0;
  // a started prefetch: its names, what the threads decode into and the threads
  struct Pending;
  std::unique_ptr<Pending> pending_;
};

}  // namespace engine::gl
