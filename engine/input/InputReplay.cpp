/*
 * Loads a recorded input session into memory and hands it out frame by frame. Open checks the path
 * and gives a stream to Read, which takes the JSON header from the first line that is neither
 * empty nor a comment and passes each later one to ParseFrame. An error while reading clears the
 * frames, so a damaged recording does not play in part. Next then copies the frame at position_
 * into the input state and moves on.
 */
#include "engine/input/InputReplay.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <istream>
#include <nlohmann/json.hpp>

#include "engine/scene/World.h"

namespace engine {

namespace {

// Reads whitespace-separated tokens of one line.
class Tokens {
 public:
  explicit Tokens(const std::string& s) : s_(s) {}
  bool Next(std::string_view& out) {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r')) ++pos_;
    if (pos_ >= s_.size()) return false;
    const size_t start = pos_;
    while (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\t' && s_[pos_] != '\r') ++pos_;
    out = std::string_view(s_).substr(start, pos_ - start);
    return true;
  }
  // The rest of the line after the current position, without leading blanks.
  std::string_view Rest() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
    // Blanks inside the rest are kept, because a JSON string may contain them. Moving pos_ to the
    // end makes the following Next return false.
    std::string_view r = std::string_view(s_).substr(pos_);
    pos_ = s_.size();
    return r;
  }

 private:
  // A reference, not a copy: the string must outlive this object and the views it returns.
  const std::string& s_;
  size_t pos_ = 0;
};

// Only finite numbers: "inf" and "nan" read as numbers but no frame can hold them.
bool ParseFloat(std::string_view t, float& v) {
  // from_chars stops at the first character that does not fit, so r.ptr must have reached the end:
  // "0.5x" is refused.
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(v);
}
bool ParseInt(std::string_view t, int& v) {
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// out must point at n floats in a row; callers pass the address of a vector's x to fill its y and
// z too. On failure the values before the bad one are already written.
bool ReadFloats(Tokens& tk, float* out, int n, const char* what, std::string& why) {
  for (int i = 0; i < n; ++i) {
    std::string_view t;
    if (!tk.Next(t) || !ParseFloat(t, out[i])) {
      why = std::string("expected ") + what;
      return false;
    }
  }
  return true;
}

}  // namespace

bool InputReplay::Open(const std::filesystem::path& file, std::string* error) {
  std::error_code ec;
  // Tested first because on some platforms a folder opens as a stream without an error.
  if (std::filesystem::is_directory(file, ec)) {
    if (error) *error = file.string() + ": is a folder, not an input recording";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = file.string() + ": cannot open the input recording";
    return false;
  }
  return Read(in, file.string(), error);
}

bool InputReplay::Read(std::istream& in, const std::string& sourceName, std::string* error) {
  header_ = {};
  frames_.clear();
  position_ = 0;
  // Returns false so that a caller can report and leave in one statement.
  auto fail = [&](int line, const std::string& why) {
    if (error) *error = sourceName + ":" + std::to_string(line) + ": " + why;
    frames_.clear();
    return false;
  };

  std::string line;
  int lineNo = 0;
  bool haveHeader = false;
  Frame carry;  // screen, rotation and gyroscope carry over from frame to frame
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Skipped lines still count in lineNo, so messages match the file. Comments may also stand
    // before the header.
    if (line.empty() || line[0] == '#') continue;
    if (!haveHeader) {
      // With exceptions turned off, bad JSON comes back as a discarded value.
      const nlohmann::json h = nlohmann::json::parse(line, nullptr, false);
      if (h.is_discarded() || !h.is_object()) return fail(lineNo, "the first line must be the JSON header");
      const auto format = h.find("format");
      if (format == h.end() || !format->is_string() || format->get<std::string>() != "mergecrowd-input")
        return fail(lineNo, "not an input recording (\"format\" must be \"mergecrowd-input\")");
      // h is const, so operator[] must not be asked for a missing key; contains has to come first.
      if (!h.contains("version") || !h["version"].is_number_integer() || h["version"].get<int>() != 1)
        return fail(lineNo, "unsupported \"version\" (this build reads version 1)");
      if (h.contains("scene")) {
        if (!h["scene"].is_string()) return fail(lineNo, "\"scene\" must be a string");
        header_.scene = h["scene"].get<std::string>();
        if (header_.scene.find('\0') != std::string::npos)
          return fail(lineNo, "\"scene\" cannot hold a NUL character");
      }
      if (h.contains("seed")) {
        // The parser stores whole numbers without a minus sign as unsigned, so -1 and 1.5 are both
        // refused. Without a seed the header's default of 1 stays.
        if (!h["seed"].is_number_unsigned()) return fail(lineNo, "\"seed\" must be a whole number >= 0");
        header_.seed = h["seed"].get<uint64_t>();
      }
      haveHeader = true;
      continue;
    }
    // Starting from the last frame keeps what the line leaves out: after "s 1080 1920" the next
    // frame without an s still has 1080 x 1920. Text and erase presses belong to one frame and are
    // cleared.
    Frame f = carry;
    f.text.clear();
    f.backspaces = 0;
    std::string why;
    if (!ParseFrame(line, f, why)) return fail(lineNo, why);
    carry = f;
    frames_.push_back(std::move(f));
  }
  if (!haveHeader) return fail(lineNo, "empty file: no header line");
  // A header with no frames after it is valid: FrameCount is 0 and AtEnd is true at once.
  return true;
}

bool InputReplay::ParseFrame(const std::string& line, Frame& f, std::string& why) const {
  Tokens tk(line);
  std::string_view t;
  if (!tk.Next(t) || !ParseFloat(t, f.dt) || !(f.dt >= 0.0f)) {
    why = "expected the frame time (a finite number >= 0) first";
    return false;
  }
  if (!ReadFloats(tk, &f.pointer.x, 2, "the pointer position x y", why)) return false;
  if (!tk.Next(t)) {
    why = "expected the pointer flags (letters of d, h, u, e, or -)";
    return false;
  }
  // f came in as a copy of the last frame, so without this its flags would stay set.
  f.down = f.held = f.up = f.submit = false;
  if (t != "-") {
    for (char c : t) {
      switch (c) {
        case 'd':
          f.down = true;
          break;
        case 'h':
          f.held = true;
          break;
        case 'u':
          f.up = true;
          break;
        case 'e':
          f.submit = true;
          break;
        default:
          why = "unknown pointer flag '" + std::string(1, c) + "' (known: d, h, u, e, or -)";
          return false;
      }
    }
  }
  // The entries may come in any order, and a repeated one replaces the earlier value. Only t must
  // be last, since it takes the rest of the line.
  while (tk.Next(t)) {
    if (t == "s") {
      if (!ReadFloats(tk, &f.screen.x, 2, "the screen size after 's'", why)) return false;
      if (!(f.screen.x >= 1.0f && f.screen.y >= 1.0f)) {
        why = "the screen size after 's' must be at least 1 x 1 pixels";
        return false;
      }
    } else if (t == "r") {
      if (!ReadFloats(tk, &f.rotation.x, 3, "three rotation rates after 'r'", why)) return false;
    } else if (t == "g") {
      std::string_view v;
      if (!tk.Next(v) || (v != "0" && v != "1")) {
        why = "expected 0 or 1 after 'g'";
        return false;
      }
      f.gyro = v == "1";
    } else if (t == "k") {
      std::string_view v;
      // ParseInt accepts a minus sign, hence the separate test.
      if (!tk.Next(v) || !ParseInt(v, f.backspaces) || f.backspaces < 0) {
        why = "expected a count after 'k'";
        return false;
      }
    } else if (t == "t") {
      const nlohmann::json s = nlohmann::json::parse(tk.Rest(), nullptr, false);
      if (s.is_discarded() || !s.is_string()) {
        why = "expected a JSON string after 't' (it ends the line)";
        return false;
      }
      f.text = s.get<std::string>();
    } else {
      why = "unknown entry \"" + std::string(t) + "\" (known: s, r, g, k, t)";
      return false;
    }
  }
  return true;
}

// Overwrites every input field except gyroscopeEnabled, which the game sets. Down and up are
// copied as recorded, not derived with SetPointer. At the end it returns false and leaves both
// arguments as they were.
bool InputReplay::Next(InputState& input, float& frameSeconds) {
  if (AtEnd()) return false;
  const Frame& f = frames_[static_cast<size_t>(position_++)];
  frameSeconds = f.dt;
  input.pointerPosition = f.pointer;
  input.pointerDown = f.down;
  input.pointerHeld = f.held;
  input.pointerUp = f.up;
  input.screenSize = f.screen;
  input.rotationRate = f.rotation;
  input.hasGyroscope = f.gyro;
  input.textInput = f.text;
  input.backspaces = f.backspaces;
  input.submit = f.submit;
  return true;
}

bool InputReplay::Next(World& world, float& frameSeconds) {
  return Next(world.Input(), frameSeconds);
}

}  // namespace engine
