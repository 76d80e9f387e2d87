#pragma once

#include <string>
#include <string_view>
#include <vector>

// Writes a format with numbered places, "Level {0}" or "{0} / {1}": each {i} becomes the i-th
// argument; a place without an argument stays as it is.
std::string FormatText(std::string_view format, const std::vector<std::string>& args);
// The shortest text that reads back as the same float ("25", "12.5").
std::string FloatText(float value);
