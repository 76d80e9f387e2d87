#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// One option of a command: "--name VALUE" (or "--name=VALUE") when it takes a value, else a flag "--name".
struct OptionDecl {
  std::string name;
  bool takesValue = true;
};

// What a command line held: option values, flags, the other words in order, and whether help was asked.
struct ParsedOptions {
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
  std::vector<std::string> words;
  bool help = false;

  std::optional<std::string> Value(const std::string& name) const;
  bool Flag(const std::string& name) const { return flags.count(name) > 0; }
};

// The one option parser of every command. "-h" and "--help" anywhere before "--" ask for help; "--" ends
// the options; words that do not start with "--" (also "-5") are kept as words. An option that is not
// declared, a value option without its value or given twice is an error: nullopt, with `error` saying
// which ("unexpected argument '--x'", "--scene needs a value", "--seed is given twice").
std::optional<ParsedOptions> ParseOptions(const std::vector<std::string>& args,
                                          std::initializer_list<OptionDecl> declared, std::string& error);

// An empty --profile value names no folder: bad usage (exit 2), said as "COMMAND: --profile needs a folder".
int BadProfile(std::ostream& err, std::string_view command);

// Numbers of the command line, read the same way by every command: the whole text, no blanks, no sign
// before a whole number, decimal digits only.
// A whole number from 0 to 18446744073709551615 (a seed).
bool ParseWholeNumber(std::string_view text, uint64_t& value);
// A whole number within [min, max].
bool ParseWholeNumber(std::string_view text, uint64_t min, uint64_t max, uint64_t& value);
// A finite decimal number ("1.5", "-2", "3e2"; not "nan", "inf" nor numbers beyond the double range).
bool ParseNumber(std::string_view text, double& value);

}  // namespace app
