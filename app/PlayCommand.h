#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace app {

// `mergecrowd play`: the game in its window (see the usage text for the options).
int RunPlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
