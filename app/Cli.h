#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/Options.h"

namespace app {

// Runs `mergecrowd ARGS...` (args without the program name). Exit codes: 0 success, 2 bad usage or
// bad data, 1 anything else.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The assets folder: $MERGECROWD_ASSETS, else the folder the build was made from.
std::filesystem::path AssetsDir();

int RunValidateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunHeadlessCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunEventsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunCollectorCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
