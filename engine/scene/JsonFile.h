#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Fields.h"

namespace engine {

// Reading JSON data files safely: the file must be a regular file, the text valid JSON with every
// number in range and nested no deeper than kMaxJsonDepth. Every refusal is one DataError at "$"
// naming the file, with the line and column where the text goes wrong.
namespace json_file {

inline constexpr int kMaxJsonDepth = 200;

// Checks that path can name a data file at all (no NUL character, not a folder, present).
// Returns an empty string when it can, else what is wrong.
std::string CheckPath(const std::filesystem::path& path);
// True when a name given by data or the command line holds a NUL character.
inline bool HoldsNul(std::string_view s) {
  return s.find('\0') != std::string_view::npos;
}

// Parses text into out; false with the problem added to errors (file and position named).
bool Parse(std::string_view text, const std::string& fileName, Json& out, std::vector<DataError>& errors);
// Reads and parses a file; false with the problem added to errors.
bool Load(const std::filesystem::path& file, Json& out, std::vector<DataError>& errors);

}  // namespace json_file
}  // namespace engine
