/*
 * Turns a command's words into option values, flags and free words, and reads numbers strictly
 * from text. ParseOptions looks for help in one pass, then matches the words against the declared
 * options in a second. The number readers write their output only on success, so a caller's
 * default survives bad text.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace app {

std::optional<std::string> ParsedOptions::Value(const std::string& name) const {
  const auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

std::optional<ParsedOptions> ParseOptions(const std::vector<std::string>& args,
                                          std::initializer_list<OptionDecl> declared, std::string& error) {
  ParsedOptions parsed;
  for (const std::string& a : args) {
    // Words after "--" are plain words, so a later "--help" there must not ask for help.
    if (a == "--") break;
    if (a == "-h" || a == "--help") {
      parsed.help = true;
      return parsed;
    }
  }
  bool optionsDone = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsDone || a.rfind("--", 0) != 0) {
      parsed.words.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsDone = true;
      continue;
    }
    const size_t equals = a.find('=');
    // Without '=' the position is npos and substr takes the whole word.
    const std::string name = a.substr(0, equals);
    const OptionDecl* decl = nullptr;
    for (const OptionDecl& s : declared)
      if (s.name == name) decl = &s;
    if (!decl) {
      error = "unexpected argument '" + a + "'";
      return std::nullopt;
    }
    if (!decl->takesValue) {
      if (equals != std::string::npos) {
        error = name + " takes no value";
        return std::nullopt;
      }
      if (!parsed.flags.insert(name).second) {
        error = name + " is given twice";
        return std::nullopt;
      }
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = a.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next word is the value whatever it looks like: "--scene --json" gives --scene the
      // value "--json". The extra step of i keeps it from being read again as an option.
      value = args[++i];
    } else {
      error = name + " needs a value";
      return std::nullopt;
    }
    if (!parsed.values.emplace(name, value).second) {
      error = name + " is given twice";
      return std::nullopt;
    }
  }
  return parsed;
}

int BadProfile(std::ostream& err, std::string_view command) {
  err << command << ": --profile needs a folder\n";
  return 2;
}

bool ParseWholeNumber(std::string_view text, uint64_t& value) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  const char* end = text.data() + text.size();
  uint64_t v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), end, v, 10);
  // Reading stops at the first character that is no digit, so "12x" leaves ptr before end and is
  // refused. A number beyond 64 bits sets ec.
  if (ec != std::errc() || ptr != end) return false;
  value = v;
  return true;
}

bool ParseWholeNumber(std::string_view text, uint64_t min, uint64_t max, uint64_t& value) {
  uint64_t v = 0;
  if (!ParseWholeNumber(text, v) || v < min || v > max) return false;
  value = v;
  return true;
}

bool ParseNumber(std::string_view text, double& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  double v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), end, v, std::chars_format::general);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace app
