/*
 * Takes events through their whole path: an outbox in a temporary profile uploads them to a
 * collector process, whose file is then compared with what the events command lists for the same
 * profile. The other tests give the commands wrong arguments or a wrong profile path and check the
 * exit codes. Cli runs a command inside the test process and hands back its standard output, which
 * Lines splits for comparison.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "engine/services/EventOutbox.h"
#include "support/CollectorProcess.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

// Error text is collected but dropped, so tests that check it call RunCli themselves.
int Cli(std::vector<std::string> args, std::string* out = nullptr) {
  std::ostringstream o, e;
  const int rc = app::RunCli(args, o, e);
  if (out) *out = o.str();
  return rc;
}

// A final newline adds no empty entry: "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(CollectorCommand, WritesEveryUploadedEventAsOneJsonLineAndTheEventsCommandShowsThemDelivered) {
  test_support::TempDir dir;
  const auto lines = dir.path() / "events.jsonl";
  test_support::CollectorProcess collector(lines.string());
  ASSERT_FALSE(collector.url.empty()) << "no address printed";
  {
    // The box lives in its own block, so it is out of scope before the commands below read the
    // profile.
    auto box = engine::EventOutbox::Open(engine::EventOutbox::FileIn(dir.path()));
    box->SetIdentity("s", "i");
    engine::UploadConfig up;
    // The added path shows that the collector accepts uploads at an address other than its root.
    up.url = collector.url + "any/path";
    box->StartUploader(up);
    box->Add("metrics", "level_start", {{"level_number", 3}, {"level_name", std::string("level_3")}});
    box->Add("metrics", "level_finish", {{"result", std::string("win")}, {"time", 41}});
    box->Flush();
    ASSERT_TRUE(box->Commit());
    // Delivery must finish before the collector is stopped, or its file would lack events and the
    // list below would not show them as delivered.
    ASSERT_TRUE(test_support::WaitFor([&] { return box->CountPending() == 0; }));
  }
  EXPECT_EQ(collector.Stop(), 0);
  std::ifstream in(lines);
  std::vector<nlohmann::json> got;
  for (std::string l; std::getline(in, l);) got.push_back(nlohmann::json::parse(l));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["name"], "level_start");
  // Parameters arrive as a list in the order given, so "time", the second, is at index 1, and its
  // value is still an integer.
  EXPECT_EQ(got[1]["parameters"][1], nlohmann::json::parse(R"({"key":"time","type":"int","value":41})"));

  const std::string profile = dir.path().string();
  std::string out;
  ASSERT_EQ(Cli({"events", "--profile", profile, "list"}, &out), 0);
  // Strings are listed in quotes and integers bare; the numbering starts at 1 in the order of
  // adding.
  EXPECT_EQ(Lines(out),
            (std::vector<std::string>{"1 metrics level_start delivered level_number=3 level_name=\"level_3\"",
                                      "2 metrics level_finish delivered result=\"win\" time=41"}));
  ASSERT_EQ(Cli({"events", "--profile", profile, "list", "--json"}, &out), 0);
  ASSERT_EQ(Lines(out).size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(Lines(out)[0])["delivered"], true);
  ASSERT_EQ(Cli({"events", "--profile", profile, "clear"}), 0);
  ASSERT_EQ(Cli({"events", "--profile", profile, "count"}, &out), 0);
  EXPECT_EQ(out, "events 0\npending 0\ndelivered 0\n");
}

TEST(EventsCommand, BadUsageExitsWith2) {
  // Port 70000 is above 65535, the highest there is, and --json is accepted by "list" but not by
  // "count".
  for (const std::vector<std::string>& args : {std::vector<std::string>{"events"},
                                               {"events", "lists"},
                                               {"events", "count", "--json"},
                                               {"events", "--profile"},
                                               {"collector"},
                                               {"collector", "--port", "70000"},
                                               {"collector", "--port", "x"}})
    EXPECT_EQ(Cli(args), 2) << args.back();
}

// A profile path that names a file: nothing to list, count or clear there, and saying so is an error.
TEST(EventsCommand, AProfileThatIsAFileIsRefused) {
  test_support::TempDir dir;
  const auto file = dir.Write("profile", "not a folder");
  for (const char* command : {"list", "count", "clear"}) {
    std::ostringstream o, e;
    // The code is 1, not the 2 of bad usage. Standard output stays empty, so the refusal can't be
    // taken for an empty profile.
    EXPECT_EQ(app::RunCli({"events", "--profile", file.string(), command}, o, e), 1) << command;
    EXPECT_EQ(o.str(), "") << command;
    EXPECT_NE(e.str().find("is not a folder"), std::string::npos) << e.str();
  }
}

}  // namespace
