/*
 * Checks which addresses an opener accepts and how an accepted one reaches the external program.
 * The table cases run against a recording opener that only notes addresses, while the last test
 * starts a real script and reads back the arguments it was given.
 */
#include "engine/platform/AddressOpener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

namespace {

struct AddressCase {
  const char* address;
  bool openable;
};

class AddressOpenerCases : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressOpenerCases, OnlyPlainHttpAddressesAreOpened) {
  engine::RecordingAddressOpener opener;
  EXPECT_EQ(opener.Open(GetParam().address), GetParam().openable);
  // A refused address must not be recorded either, so the return value and the record have to
  // agree.
  EXPECT_EQ(opener.Opened().size(), GetParam().openable ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressOpenerCases,
    ::testing::Values(AddressCase{"https://example.com/privacy", true},
                      AddressCase{"http://example.com:8080/a?b=c&d=e#f", true},
                      AddressCase{"https://example.com/;$(id)", true},  // no shell: passed as it stands
                      AddressCase{"file:///etc/passwd", false}, AddressCase{"javascript:alert(1)", false},
                      AddressCase{"ftp://example.com/", false}, AddressCase{"HTTPS//example.com", false},
                      AddressCase{"https://", false}, AddressCase{"https:///path", false},
                      AddressCase{"-https://example.com/", false},
                      AddressCase{"https://example.com/ x", false},
                      AddressCase{"https://example.com/`id`", false},
                      AddressCase{"https://example.com/\"|sh", false},
                      AddressCase{"https://example.com/\nrm", false}, AddressCase{"", false}));

TEST(SystemAddressOpener, HandsTheAddressOverAsOneArgumentWithoutAShell) {
  test_support::TempDir dir;
  const auto out = dir.path() / "argv.txt";
  const auto marker = dir.path() / "pwned";
  // stands in for xdg-open: writes its arguments, one a line
  const auto program = dir.Write(
      "opener.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out.string() + "'\n");
  // The script is started as a program of its own, so it needs the execute permission.
  chmod(program.c_str(), 0755);
  // If a shell read this, the semicolon would end the address and touch would create the marker
  // file, with $IFS standing for the blank.
  const std::string address = "https://example.com/;touch$IFS'" + marker.string() + "';$(id)&a=1";
  engine::SystemAddressOpener opener(program.string());
  ASSERT_TRUE(opener.Open(address));
  // The redirection creates the output file empty before the loop prints into it, so existence
  // alone would let the test read too early.
  ASSERT_TRUE(test_support::WaitFor(
      [&] { return std::filesystem::exists(out) && std::filesystem::file_size(out) > 0; }));
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  // One line holding the whole address means exactly one argument, with nothing split off or
  // expanded.
  EXPECT_EQ(text.str(), address + "\n");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
