// The play command's usage checks: bad options stop before any window opens.
#include <gtest/gtest.h>

#include <sstream>

#include "app/PlayCommand.h"

namespace {

// Calls RunPlayCommand in-process with string streams, so exit codes and messages are checked
// without a shell or an X server. Help exits with 0 and writes to the first stream; bad usage
// exits with 2 and explains itself on the second.
TEST(PlayCommand, HelpDescribesTheOptions) {
  std::ostringstream out, err;
  EXPECT_EQ(app::RunPlayCommand({"--help"}, out, err), 0);
  for (const char* option : {"--scene", "--width", "--height", "--profile", "--screenshot", "--after"})
    EXPECT_NE(out.str().find(option), std::string::npos) << option;
}

TEST(PlayCommand, BadUsageExitsWithTwoAndSaysWhy) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The "-1" row also passes --screenshot, otherwise the complaint about --after standing alone
  // could come first.
  const Case cases[] = {
      {{"--width", "wide"}, "--width and --height"},
      {{"--height", "8"}, "--width and --height"},
      {{"--width", "500.5"}, "--width and --height"},
      {{"--after", "1"}, "--after goes with --screenshot"},
      {{"--screenshot", "a.png", "--after", "-1"}, "--after takes"},
      {{"--scene"}, "needs a value"},
      {{"extra"}, "unexpected argument 'extra'"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(app::RunPlayCommand(c.args, out, err), 2) << c.args[0];
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
}

}  // namespace
