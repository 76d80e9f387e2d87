// The headless executable needs none of the window's libraries, and `play` reaches the window
// executable with its arguments, output and exit code.

#if defined(MC_HAS_WINDOW)

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/TestPaths.h"

namespace {

struct ShellRun {
  int code = -1;
  std::string output;
};

ShellRun Shell(const std::string& command) {
  ShellRun r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buffer;
  while (const size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) r.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(HeadlessStart, TheHeadlessExecutableNeedsNoWindowAudioOrGlLibrary) {
  if (Shell("command -v readelf > /dev/null 2>&1").code != 0) GTEST_SKIP() << "readelf is not installed";
  const ShellRun r = Shell("readelf -d '" + std::string(MC_BINARY) + "'");
  ASSERT_EQ(r.code, 0);
  ASSERT_NE(r.output.find("(NEEDED)"), std::string::npos) << r.output;
  for (const char* library : {"libSDL2", "libGL", "libOpenGL", "libX11", "libasound", "libpulse"})
    EXPECT_EQ(r.output.find(std::string("[") + library), std::string::npos) << library << "\n" << r.output;
}

// libcurl is opened on the first HTTP request and the collector's HTTP server lives in the window
// executable: starting the headless one loads no HTTP or TLS library.
TEST(HeadlessStart, TheHeadlessExecutableNeedsNoHttpOrTlsLibrary) {
  if (Shell("command -v readelf > /dev/null 2>&1").code != 0) GTEST_SKIP() << "readelf is not installed";
  const ShellRun r = Shell("readelf -d '" + std::string(MC_BINARY) + "'");
  ASSERT_EQ(r.code, 0);
  ASSERT_NE(r.output.find("(NEEDED)"), std::string::npos) << r.output;
  for (const char* library : {"libcurl", "libcpp-httplib", "libssl", "libcrypto", "libgnutls"})
    EXPECT_EQ(r.output.find(std::string("[") + library), std::string::npos) << library << "\n" << r.output;
}

// Bullet's soft bodies are opened with the first rope (engine/physics/SoftBodyLibrary.cpp): a level
// without one never loads them. The ropes' own tests run in a test executable that does not link them.
TEST(HeadlessStart, TheHeadlessExecutableDoesNotLinkBulletsSoftBodies) {
  if (Shell("command -v readelf > /dev/null 2>&1").code != 0) GTEST_SKIP() << "readelf is not installed";
  const ShellRun r = Shell("readelf -d '" + std::string(MC_BINARY) + "'");
  ASSERT_EQ(r.code, 0);
  ASSERT_NE(r.output.find("[libBulletDynamics"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[libBulletSoftBody"), std::string::npos) << r.output;
}

TEST(HeadlessStart, CollectorIsHandedToTheWindowExecutableWithItsArgumentsAndExitCode) {
  const std::string binary = std::string("'") + MC_BINARY + "'";
  const ShellRun help = Shell(binary + " collector --help 2>&1");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.output.find("collector"), std::string::npos) << help.output;
  const ShellRun bad = Shell(binary + " collector --port x 2>&1");
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.output.find("--port"), std::string::npos) << bad.output;
}

TEST(HeadlessStart, PlayIsHandedToTheWindowWithItsArgumentsOutputAndExitCode) {
  const std::string binary = std::string("'") + MC_BINARY + "'";
  const ShellRun help = Shell(binary + " play --help 2>&1");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.output.find("usage: mergecrowd play"), std::string::npos) << help.output;
  const ShellRun bad = Shell(binary + " play --width 3 2>&1");
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.output.find("--width"), std::string::npos) << bad.output;
}

}  // namespace

#endif
