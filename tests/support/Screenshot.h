#pragma once

// What the window tests share: a virtual X server to play in, a shell to start the game, and the
// screenshot it saves, read back by screen pixels.

#include <SDL_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "engine/core/Math.h"

namespace test_support {

inline const char* const kXvfb = "xvfb-run -a -s \"-screen 0 1280x1400x24\"";

inline int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Why no window can be opened here, or empty when one can.
inline std::string XServerMissing() {
  if (RunShell("command -v xvfb-run > /dev/null 2>&1") != 0)
    return "xvfb-run is not installed (scripts/install-deps.sh installs xvfb and xauth)";
  if (RunShell(std::string(kXvfb) + " true > /dev/null 2>&1") != 0)
    return "xvfb-run is installed but cannot start an X server here";
  return {};
}

// Sanitizer settings for a played binary: the window's system libraries (display, bus, GL driver)
// keep small allocations to the end, so the leak check stays off there.
inline std::string PlayedBinaryEnvironment() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' SDL_AUDIODRIVER=dummy ";
}

struct Rgb {
  int r = 0, g = 0, b = 0;
  int Luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The screenshot, addressed by screen pixels with the origin at the lower-left corner.
class Picture {
 public:
  explicit Picture(const std::filesystem::path& file) {
    if (SDL_Surface* s = IMG_Load(file.c_str())) {
      surface_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(s);
    }
  }
  ~Picture() {
    if (surface_) SDL_FreeSurface(surface_);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  bool Loaded() const { return surface_ != nullptr; }
  int Width() const { return surface_->w; }
  int Height() const { return surface_->h; }
  Rgb At(engine::Vec2 screen) const {
    const int x = std::clamp(static_cast<int>(std::floor(screen.x)), 0, surface_->w - 1);
    const int y = std::clamp(surface_->h - 1 - static_cast<int>(std::floor(screen.y)), 0, surface_->h - 1);
    const auto* p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }

 private:
  SDL_Surface* surface_ = nullptr;
};

}  // namespace test_support
