/*
 * Lists, reads, writes and deletes single settings in a profile's store from the command line. The
 * words are checked completely before the disk is touched: options first, then the command and its
 * argument count, then which flags go with it. After that, list and get open the store read-only
 * and return early, while set and delete hold the profile's lock and end in one shared commit.
 */
#include "app/PrefsCommand.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string_view>
#include <system_error>
#include <variant>

#include "app/Options.h"
#include "engine/platform/Profile.h"
#include "engine/platform/ProfileLock.h"
#include "engine/platform/StoredSettings.h"

namespace app {

namespace fs = std::filesystem;
using engine::StoredSettings;
using Type = StoredSettings::Type;

namespace {

void PrintUsage(std::ostream& out) {
  out << "usage: mergecrowd prefs [--profile DIR] COMMAND\n"
         "\n"
         "Lists, reads and writes the stored settings of a player's profile.\n"
         "\n"
         "commands:\n"
         "  list [--json]          every key as KEY<TAB>TYPE<TAB>VALUE, sorted by key (backslash, tab,\n"
         "                         newline and other control characters escaped as \\\\, \\t, \\n, \\xHH),\n"
         "                         or with --json one JSON list of {\"key\", \"type\", \"value\"}\n"
         "  get KEY                prints the value of KEY (exit 1 when there is no such key)\n"
         "  set KEY VALUE [--int|--float|--string]\n"
         "                         writes KEY; without a type flag an existing key keeps its type and a new\n"
         "                         one becomes an int, a float or a string, whichever VALUE reads as\n"
         "  delete KEY             removes KEY (exit 1 when there is no such key)\n"
         "\n"
         "options:\n"
         "  --profile DIR          the profile folder (default: "
      << engine::DefaultProfileDir().string()
      << ")\n"
         "  -h, --help             shows this text\n";
}

// Returns the exit code itself, so a caller can report and leave in one statement.
int BadUsage(std::ostream& err, std::string_view message) {
  err << "mergecrowd prefs: " << message << "\n"
      << "run 'mergecrowd prefs --help' for usage\n";
  return 2;
}

// Accepts only text that is an int from end to end: "-5" passes, while "+5", "5x", "1.5" and
// 2147483648 fail. The set command relies on these refusals when it guesses a type.
bool ParseInt(std::string_view text, int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// from_chars also reads "inf" and "nan", so isfinite is needed to refuse them. A number too large
// for a float, such as "1e99", fails through ec.
bool ParseFloat(std::string_view text, float& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(out);
}

// A key or value as one field of a line: backslash, tab, newline, carriage return and other control
// characters are written as escapes (\\, \t, \n, \r, \xHH), everything else as it is.
std::string EscapeField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, the bytes of non-ASCII UTF-8 text are negative and would count as
    // below 0x20. As unsigned values they pass through unchanged.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          static const char* hex = "0123456789abcdef";
          out += "\\x";
          // High four bits first, then the low four: the byte 0x1b becomes \x1b.
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  return out;
}

const char* Article(Type type) {
  return type == Type::Int ? "an" : "a";
}

}  // namespace

int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string error;
  // An entry without a second value takes one, by the default of OptionDecl; the others are flags.
  const auto parsed = ParseOptions(
      args, {{"--profile"}, {"--int", false}, {"--float", false}, {"--string", false}, {"--json", false}},
      error);
  if (!parsed) return BadUsage(err, error);
  if (parsed->help) {
    PrintUsage(out);
    return 0;
  }
  std::optional<fs::path> profile;
  if (const auto dir = parsed->Value("--profile")) {
    if (dir->empty()) return BadUsage(err, "--profile needs a folder");
    profile = fs::path(*dir);
  }
  std::optional<Type> typeFlag;
  const bool json = parsed->Flag("--json");
  for (const std::string& flag : parsed->flags) {
    if (flag == "--json") continue;
    // The parser already refuses the same flag given twice, so a second hit here means two
    // different type flags.
    if (typeFlag) return BadUsage(err, "give at most one of --int, --float and --string");
    // Dropping the two dashes leaves the type's name, "--int" becoming "int".
    typeFlag = StoredSettings::ParseTypeName(std::string_view(flag).substr(2));
  }
  const std::vector<std::string>& words = parsed->words;
  if (words.empty()) return BadUsage(err, "missing command (list, get, set or delete)");
  const std::string_view command = words[0];
  // `arguments` counts the words after the command, and `usage` is the form shown when that count
  // is wrong.
  struct Shape {
    std::string_view name;
    size_t arguments;
    const char* usage;
  };
  static constexpr Shape kCommands[] = {
      {"list", 0, "list"}, {"get", 1, "get KEY"}, {"set", 2, "set KEY VALUE"}, {"delete", 1, "delete KEY"}};
  const Shape* found = nullptr;
  for (const Shape& c : kCommands)
    if (c.name == command) found = &c;
  if (!found)
    return BadUsage(err, "unknown command '" + std::string(command) + "' (list, get, set or delete)");
  const size_t wanted = found->arguments;
  const char* shape = found->usage;
  // The command itself is words[0], hence the minus one: "set volume" has one argument where two
  // are wanted. Passing both checks is what makes words[1] and words[2] valid to read below.
  if (words.size() - 1 < wanted) return BadUsage(err, std::string("missing argument: ") + shape);
  if (words.size() - 1 > wanted)
    return BadUsage(err, "too many arguments for " + std::string(command) + " (" + shape + ")");
  if (typeFlag && command != "set") return BadUsage(err, "type flags go with set only");
  if (json && command != "list") return BadUsage(err, "--json goes with list only");
  const std::string key = wanted > 0 ? std::string(words[1]) : std::string();
  if (wanted > 0 && key.empty()) return BadUsage(err, "the key is empty");

  const fs::path file = engine::SettingsFile(profile ? *profile : engine::DefaultProfileDir());

  // Looking at a profile that has no settings yet must not create one.
  std::error_code ec;
  // The overloads with ec do not throw. A folder that does not exist yet passes this test.
  if (fs::exists(file.parent_path(), ec) && !fs::is_directory(file.parent_path(), ec)) {
    err << "mergecrowd prefs: the profile " << file.parent_path().string() << " is not a folder\n";
    return 1;
  }
  // Without a file, list has nothing to print and succeeds, while get and delete report the key as
  // missing. Only set goes on.
  if (command != "set" && !fs::exists(file, ec)) {
    if (command == "list") return 0;
    err << "no such key: " << key << "\n";
    return 1;
  }

  // Reading needs no lock and writes nothing (the profile may belong to a running game, or be
  // read-only); changing takes the profile's lock.
  error.clear();
  // Declared before the store, so it is released after the store is gone. It is held from reading
  // the old values through the commit, which keeps the change in one piece.
  std::unique_ptr<engine::ProfileLock> lock;
  const bool reading = command == "list" || command == "get";
  if (!reading) {
    lock = engine::ProfileLock::Acquire(file.parent_path(), &error);
    if (!lock) {
      err << "mergecrowd prefs: " << error << "\n";
      return 1;
    }
  }
  std::unique_ptr<StoredSettings> store =
      reading ? StoredSettings::OpenReadOnly(file, &error) : StoredSettings::Open(file, &error);
  if (!store) {
    err << "mergecrowd prefs: " << error << "\n";
    return 1;
  }

  if (command == "list") {
    if (json) {
      nlohmann::ordered_json list = nlohmann::ordered_json::array();
      for (const StoredSettings::Entry& e : store->List()) {
        // The value keeps its JSON kind, so numbers are not quoted. A float is widened to double
        // first: 0.1 is printed as 0.10000000149011612.
        nlohmann::ordered_json v;
        if (const int* i = std::get_if<int>(&e.value))
          v = *i;
        else if (const float* f = std::get_if<float>(&e.value))
          v = *f;
        else
          v = std::get<std::string>(e.value);
        list.push_back({{"key", e.key}, {"type", StoredSettings::TypeName(e.type)}, {"value", v}});
      }
      // A stored string may hold bytes that are not valid UTF-8. The replace handler writes a
      // replacement character for them, where the default one would throw. An indent of -1 keeps
      // the list on one line.
      out << list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
      return 0;
    }
    for (const StoredSettings::Entry& e : store->List())
      out << EscapeField(e.key) << '\t' << StoredSettings::TypeName(e.type) << '\t' << EscapeField(e.Text())
          << '\n';
    return 0;
  }
  if (command == "get") {
    // Asking for the type first tells a missing key from a stored value and picks the matching
    // getter. A string is printed raw here, without the escapes that list uses.
    std::optional<Type> type = store->TypeOf(key);
    if (!type) {
      err << "no such key: " << key << "\n";
      return 1;
    }
    switch (*type) {
      case Type::Int:
        out << store->GetInt(key) << '\n';
        break;
      case Type::Float:
        out << StoredSettings::FormatValue(store->GetFloat(key)) << '\n';
        break;
      case Type::String:
        out << store->GetString(key) << '\n';
        break;
    }
    return 0;
  }
  if (command == "delete") {
    if (!store->DeleteKey(key)) {
      err << "no such key: " << key << "\n";
      return 1;
    }
  } else {
    const std::string_view text = words[2];
    const std::optional<Type> existing = store->TypeOf(key);
    int i = 0;
    float f = 0;
    Type type;
    // A type flag wins over the type the key already has. For a key holding an int, "set KEY 1.5"
    // is refused, but with --float it is stored and the key changes its type.
    if (typeFlag || existing) {
      type = typeFlag ? *typeFlag : *existing;
      const bool ok = type == Type::Int     ? ParseInt(text, i)
                      : type == Type::Float ? ParseFloat(text, f)
                                            : true;
      if (!ok) {
        std::string msg = "value '" + std::string(text) + "' for key '" + key + "' is not " + Article(type) +
                          " " + StoredSettings::TypeName(type);
        if (!typeFlag)
          msg += std::string(" (the key holds ") + Article(type) + " " + StoredSettings::TypeName(type) +
                 "; add --int, --float or --string to change its type)";
        return BadUsage(err, msg);
      }
    } else {
      // Tried from the narrowest type on: "7" is an int, "7.5" a float, "7a" a string. 3000000000
      // does not fit an int and becomes a float. The successful parse has also filled i or f for
      // the switch below.
      type = ParseInt(text, i) ? Type::Int : ParseFloat(text, f) ? Type::Float : Type::String;
    }
    switch (type) {
      case Type::Int:
        store->SetInt(key, i);
        break;
      case Type::Float:
        store->SetFloat(key, f);
        break;
      case Type::String:
        store->SetString(key, text);
        break;
    }
  }
  // Reached by set and delete only. A refused value has returned before any setter ran, so nothing
  // half done is written.
  if (!store->Commit()) {
    err << "mergecrowd prefs: could not write " << file.string() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace app
