#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/Options.h"

namespace app {

// Runs `mergecrowd ARGS...` (args without the program name). Exit codes: 0 success, 2 bad usage or
// bad data, 1 anything else.
// wholeProcess: the command is the whole process (main); a headless command may then end the process
// itself once everything is written and closed, without taking its world apart.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool wholeProcess = false);

// The assets folder: $MERGECROWD_ASSETS, else the folder the build was made from.
std::filesystem::path AssetsDir();

int RunValidateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunHeadlessCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunEventsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunCollectorCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
