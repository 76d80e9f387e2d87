/*
 * Fills numbered places in a single pass and turns floats into text. Inserted arguments are not
 * scanned again, so braces inside them stay literal.
 */
#include "game/util/TextFormat.h"

#include <charconv>

std::string FormatText(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(format.size() + 8);
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '{') {
      const size_t close = format.find('}', i + 1);
      if (close != std::string_view::npos && close > i + 1) {
        size_t index = 0;
        const auto [end, ec] = std::from_chars(format.data() + i + 1, format.data() + close, index);
        // The whole content must be a number in range: "{0}" is replaced, while "{0x}" and "{}"
        // are copied as they are.
        if (ec == std::errc() && end == format.data() + close && index < args.size()) {
          out += args[index];
          // The loop's own increment then steps past the closing brace.
          i = close;
          continue;
        }
      }
    }
    out += format[i];
  }
  return out;
}

std::string FloatText(float value) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}
