#pragma once

#include <deque>
#include <string>

#include "engine/core/Math.h"

namespace engine {

// The in-game log window for developers: lines of a key, a value, a category and a colour, fed by the
// game's fronts. The window shows it while Visible (toggled with F9); it keeps the latest lines.
class DevLog {
 public:
  struct Line {
    std::string key;
    std::string value;
    std::string category;
    Color color;
    std::string Text() const { return "[" + category + "] " + key + (value.empty() ? "" : ": " + value); }
  };
  static constexpr size_t kMaxLines = 200;

  void Write(std::string key, std::string value, std::string category, Color color) {
    lines_.push_back({std::move(key), std::move(value), std::move(category), color});
    if (lines_.size() > kMaxLines) lines_.pop_front();
  }
  const std::deque<Line>& Lines() const { return lines_; }
  void Clear() { lines_.clear(); }
  bool Visible() const { return visible_; }
  void Toggle() { visible_ = !visible_; }

 private:
  std::deque<Line> lines_;
  bool visible_ = false;
};

}  // namespace engine
