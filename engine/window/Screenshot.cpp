/*
 * Writes pixels to a PNG file and picks file names that are not yet taken.
 */
#include "engine/window/Screenshot.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_image.h>

#include <ctime>

namespace engine {

bool SavePng(const std::vector<uint8_t>& rgba, int width, int height, const std::filesystem::path& file,
             std::string* error) {
  if (width <= 0 || height <= 0 ||
      rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    if (error) *error = "no picture to save";
    return false;
  }
  // The folder error is not reported by itself: if the folder is missing, the save below fails and
  // gives the reason.
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // The surface borrows the caller's pixels instead of copying them, so rgba must outlive it;
  // freeing the surface leaves them alone. A row is width * 4 bytes, without padding.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                      width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    if (error) *error = std::string("cannot wrap the picture: ") + SDL_GetError();
    return false;
  }
  const bool ok = IMG_SavePNG(s, file.c_str()) == 0;
  SDL_FreeSurface(s);
  if (!ok && error) *error = "cannot write " + file.string() + ": " + IMG_GetError();
  return ok;
}

std::filesystem::path NextScreenshotPath(const std::filesystem::path& folder) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
  std::error_code ec;
  std::filesystem::path p = folder / (std::string("screenshot-") + stamp + ".png");
  // The second picture within one second gets "-2", the third "-3". If the check itself fails,
  // exists returns false and the loop ends.
  for (int n = 2; std::filesystem::exists(p, ec); ++n)
    p = folder / (std::string("screenshot-") + stamp + "-" + std::to_string(n) + ".png");
  return p;
}

}  // namespace engine
