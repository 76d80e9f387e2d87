/*
 * Takes the program's arguments, treats the first as a command name and hands the rest to that
 * command's own function, whose exit code goes straight back to the caller. Options are left to
 * the commands to parse. The lookup of the assets folder sits here too, for the commands that
 * build a world.
 */
#include "app/Cli.h"

#include <cstdlib>
#include <ostream>

#include "app/BalanceCommand.h"
#include "app/PlayCommand.h"
#include "app/PrefsCommand.h"
#include "app/SimCommand.h"

namespace app {

namespace {
const char* const kUsage =
    "mergecrowd: a merge-and-run game\n"
    "\n"
    "usage: mergecrowd COMMAND [OPTIONS]\n"
    "\n"
    "commands:\n"
    "  play      open the game window\n"
    "  run       run a scene headless with the main loop (no window)\n"
    "  sim       play a level headless with a bot and print the outcome\n"
    "  validate  check the asset files (all, or the named files)\n"
    "  prefs     list, read and write the stored settings of a profile\n"
    "  events    show or clear the event outbox of a profile\n"
    "  collector receive event uploads on a local port and write them as JSON lines\n"
    "  balance   play many campaigns headless and write a table and plots per level\n"
    "\n"
    "`mergecrowd COMMAND --help` describes a command. Exit codes: 0 success, 2 bad usage or bad data,\n"
    "1 anything else.\n";
}

std::filesystem::path AssetsDir() {
  // A variable that is set but empty counts as unset and falls through to the built-in folder
  // rather than giving an empty path.
  if (const char* env = std::getenv("MERGECROWD_ASSETS"); env && *env) return env;
  return MC_DEFAULT_ASSETS_DIR;
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool wholeProcess) {
  // No command at all is bad usage, so the text goes to err with 2, while help that was asked for
  // goes to out with 0.
  if (args.empty()) {
    err << kUsage;
    return 2;
  }
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") {
    out << kUsage;
    return 0;
  }
  if (command == "validate") return RunValidateCommand(rest, out, err);
  if (command == "prefs") return RunPrefsCommand(rest, out, err);
  if (command == "run") return RunHeadlessCommand(rest, out, err);
  // sim is the one command told whether it is the whole process.
  if (command == "sim") return RunSimCommand(rest, out, err, wholeProcess);
  if (command == "play") return RunPlayCommand(rest, out, err);
  if (command == "events") return RunEventsCommand(rest, out, err);
  if (command == "collector") return RunCollectorCommand(rest, out, err);
  if (command == "balance") return RunBalanceCommand(rest, out, err);
  err << "mergecrowd: unknown command '" << command << "'\n\n" << kUsage;
  return 2;
}

}  // namespace app
