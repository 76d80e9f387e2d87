#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Saves RGBA pixels (8 bits per channel, top row first) as a PNG file through SDL_image; false with
// the reason in error. Missing folders are created.
bool SavePng(const std::vector<uint8_t>& rgba, int width, int height, const std::filesystem::path& file,
             std::string* error);

// A fresh file name for a screenshot in a folder: screenshot-YYYYMMDD-HHMMSS[-N].png.
std::filesystem::path NextScreenshotPath(const std::filesystem::path& folder);

}  // namespace engine
