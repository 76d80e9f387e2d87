#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Runs `mergecrowd ARGS...` (args without the program name). Exit codes: 0 success, 2 bad usage or
// bad data, 1 anything else.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The assets folder: $MERGECROWD_ASSETS, else the folder the build was made from.
std::filesystem::path AssetsDir();

// Takes "--name VALUE" out of args; nullopt when absent. Sets missing when the value is missing.
std::optional<std::string> TakeOption(std::vector<std::string>& args, const std::string& name, bool& missing);
bool TakeFlag(std::vector<std::string>& args, const std::string& name);
bool WantsHelp(const std::vector<std::string>& args);
// A whole word that is a finite number.
bool ParseNumber(const std::string& text, double& value);

int RunValidateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunHeadlessCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunEventsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunCollectorCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
