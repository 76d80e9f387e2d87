/*
 * Reads a profile's event outbox and prints, counts or empties it. The command first parses its
 * words and gathers usage errors into one exit, then checks the profile path, and only then opens
 * the database. A missing database file is answered as an empty outbox before the open. A wrong
 * word returns 2, a profile path that is no folder or a failed open returns 1.
 */
#include <filesystem>
#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "app/Options.h"
#include "engine/platform/Profile.h"
#include "engine/services/EventOutbox.h"

namespace app {

namespace {

const char* const kEventsUsage =
    "usage: mergecrowd events [--profile DIR] list [--json] | count | clear\n"
    "\n"
    "Shows the event outbox of a profile (events.db): every reported event with its service, name,\n"
    "parameters and whether it was delivered to the collector.\n"
    "  list          one event a line: ID SERVICE NAME delivered|pending KEY=VALUE...\n"
    "  list --json   one JSON object a line (as uploaded, with \"delivered\")\n"
    "  count         the numbers of events, pending and delivered\n"
    "  clear         removes every event\n"
    "  --profile DIR the profile folder\n";

// The cases must follow the order of the alternatives in EventValue, since std::get throws when
// index and type disagree. Strings go through JSON, so a value with spaces prints in quotes and
// can be told from the next field; doubles do too, giving 0.1 where std::to_string gives 0.100000.
std::string ValueText(const engine::EventValue& v) {
  switch (v.index()) {
    case 0:
      return nlohmann::json(std::get<std::string>(v)).dump();
    case 1:
      return std::to_string(std::get<int>(v));
    case 2:
      return nlohmann::json(std::get<double>(v)).dump();
    default:
      return std::get<bool>(v) ? "true" : "false";
  }
}

}  // namespace

int RunEventsCommand(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto parsed = ParseOptions(argv, {{"--profile"}, {"--json", false}}, error);
  if (parsed && parsed->help) {
    out << kEventsUsage;
    return 0;
  }
  const std::vector<std::string> args = parsed ? parsed->words : std::vector<std::string>{};
  const auto profile = parsed ? parsed->Value("--profile") : std::nullopt;
  if (profile && profile->empty()) return BadProfile(err, "events");
  const bool json = parsed && parsed->Flag("--json");
  // Exactly one word is accepted, and --json only beside list, so "count --json" is refused. After
  // a failed parse this is skipped and the parser's message is kept. The code past the error check
  // reads args[0] and so relies on ParseOptions filling error whenever it returns nothing.
  if (parsed && (args.size() != 1 || (json && args[0] != "list") ||
                 (args[0] != "list" && args[0] != "count" && args[0] != "clear")))
    error = "expected one of list, count, clear";
  if (!error.empty()) {
    err << "events: " << error << "\n" << kEventsUsage;
    return 2;
  }
  const auto dir = profile ? std::filesystem::path(*profile) : engine::DefaultProfileDir();
  const auto file = engine::EventOutbox::FileIn(dir);
  std::error_code ec;
  // A path that exists but is no folder is refused; one that does not exist yet passes and ends in
  // the empty answer below.
  if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec)) {
    err << "events: the profile " << dir.string() << " is not a folder\n";
    return 1;
  }
  if (!std::filesystem::exists(file, ec)) {
    // an empty outbox: nothing to open (and nothing created by looking)
    if (args[0] == "count") out << "events 0\npending 0\ndelivered 0\n";
    return 0;
  }
  error.clear();
  auto outbox = engine::EventOutbox::Open(file, &error);
  if (!outbox) {
    err << "events: " << error << "\n";
    return 1;
  }
  if (args[0] == "count") {
    // Delivered is derived, not queried: 12 events with 5 pending print "delivered 7".
    const int all = outbox->CountAll(), pending = outbox->CountPending();
    out << "events " << all << "\npending " << pending << "\ndelivered " << all - pending << "\n";
  } else if (args[0] == "clear") {
    outbox->Clear();
  } else {
    for (const auto& e : outbox->List()) {
      if (json) {
        auto j = e.ToJson();
        j["delivered"] = e.delivered;
        out << j.dump() << "\n";
        continue;
      }
      out << e.id << ' ' << e.service << ' ' << e.name << ' ' << (e.delivered ? "delivered" : "pending");
      for (const auto& p : e.params) out << ' ' << p.key << '=' << ValueText(p.value);
      out << "\n";
    }
  }
  return 0;
}

}  // namespace app
