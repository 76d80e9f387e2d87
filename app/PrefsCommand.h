#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace app {

// `mergecrowd prefs`: lists, reads and writes the stored settings of a profile. args are the words
// after "prefs". Exit codes: 0 success, 1 a missing key or a store that cannot be opened or written,
// 2 bad usage.
int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
