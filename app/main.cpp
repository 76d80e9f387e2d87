#include <iostream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/StartupClock.h"

// Runs before every other static constructor of the executable (the libraries' own come earlier).
__attribute__((constructor(101))) static void MarkFirstConstructor() {
  app::StartupClock::MarkFirstConstructor();
}

int main(int argc, char** argv) {
  app::StartupClock::MarkMain();
  std::vector<std::string> args(argv + 1, argv + argc);
  return app::RunCli(args, std::cout, std::cerr, true);
}
