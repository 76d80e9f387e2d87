/*
 * Runs the prefs command in process and judges it by its exit code and its two output streams. The
 * fixture gives each test its own profile path in the temporary folder, and Run puts that path in
 * front of the arguments, so later commands in a test see what earlier ones stored. Some tests
 * also go round the command: they open the store directly, hold the profile's lock or run sim on
 * the same profile. Throughout, 0 means done, 1 means the request could not be carried out and 2
 * means bad usage.
 */
#include "app/PrefsCommand.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "app/SimCommand.h"
#include "engine/platform/Profile.h"
#include "engine/platform/ProfileLock.h"
#include "engine/platform/StoredSettings.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The two streams are kept apart so that a test can demand an empty output next to an error
// message.
struct Result {
  int code;
  std::string out;
  std::string err;
};

// The fixture only picks a path and never creates the folder. A test can therefore see whether a
// command created it, or put a plain file there instead.
class PrefsCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // The test's name and the process id keep tests that run in parallel off each other's profile.
    // Since ids are reused, the path is also cleared before the test.
    profile_ = fs::temp_directory_path() /
               ("mc_prefs_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(profile_);
  }
  void TearDown() override { fs::remove_all(profile_); }

  // Takes the arguments by value because it inserts into them; the caller's list stays as it was.
  // An empty list still becomes "--profile PATH", which is how the "missing command" case is
  // reached.
  Result Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--profile", profile_.string()});
    std::ostringstream out, err;
    int code = RunPrefsCommand(args, out, err);
    return {code, out.str(), err.str()};
  }

  fs::path profile_;
};

// The steps are one sequence on one store, so their order matters: a step moved or removed can
// change what later ones print.
TEST_F(PrefsCommandTest, CommandsInTurn) {
  struct Step {
    std::vector<std::string> args;
    int code;
    // An empty string demands that nothing is printed, whereas nullopt would skip the check.
    std::optional<std::string> out;  // exact, when given
    std::vector<std::string> errHas;
  };
  // Types follow the first write. "1.5" makes Speed a float, so a later "7" is still listed as a
  // float, while "150" makes Gold an int that then refuses "2.5". The listing is sorted by key,
  // not by the order of the writes. "1e60" fails with --float because a float ends near 3.4e38.
  const Step steps[] = {
      {{"list"}, 0, "", {}},
      {{"set", "Gold", "150"}, 0, "", {}},
      {{"get", "Gold"}, 0, "150\n", {}},
      {{"set", "Speed", "1.5"}, 0, "", {}},
      {{"set", "Ratio", "0.1", "--float"}, 0, "", {}},
      {{"get", "Ratio"}, 0, "0.1\n", {}},
      {{"set", "Name", "Ada Lovelace"}, 0, "", {}},
      {{"set", "Offset", "-5"}, 0, "", {}},
      {{"set", "Code", "007", "--string"}, 0, "", {}},
      // An existing key keeps its type unless a flag says otherwise.
      {{"set", "Gold", "lots"}, 2, "", {"Gold", "lots", "int"}},
      {{"set", "Gold", "2.5"}, 2, "", {"Gold", "2.5"}},
      {{"set", "Speed", "7"}, 0, "", {}},
      {{"set", "Level", "x", "--int"}, 2, "", {"Level", "x"}},
      {{"set", "Level", "1e60", "--float"}, 2, "", {"Level", "1e60"}},
      {{"set", "Level", "3", "--int", "--float"}, 2, "", {"--int"}},
      {{"list"},
       0,
       "Code\tstring\t007\nGold\tint\t150\nName\tstring\tAda Lovelace\nOffset\tint\t-5\n"
       "Ratio\tfloat\t0.1\nSpeed\tfloat\t7\n",
       {}},
      {{"set", "Gold", "lots", "--string"}, 0, "", {}},
      {{"get", "Gold"}, 0, "lots\n", {}},
      {{"get", "Missing"}, 1, "", {"no such key: Missing"}},
      {{"delete", "Name"}, 0, "", {}},
      {{"delete", "Name"}, 1, "", {"no such key: Name"}},
      {{"get", "Name"}, 1, "", {"no such key: Name"}},
      {{"frobnicate"}, 2, "", {"frobnicate", "--help"}},
      {{}, 2, "", {"missing command"}},
      {{"get"}, 2, "", {"get KEY"}},
      {{"set", "K"}, 2, "", {"set KEY VALUE"}},
      {{"get", "a", "b"}, 2, "", {"too many"}},
      {{"list", "--int"}, 2, "", {"set only"}},
      {{"list", "--verbose"}, 2, "", {"--verbose"}},
  };
  for (const Step& s : steps) {
    std::string line;
    for (const std::string& a : s.args) line += a + " ";
    SCOPED_TRACE(line);
    Result r = Run(s.args);
    EXPECT_EQ(r.code, s.code) << r.err;
    if (s.out) {
      EXPECT_EQ(r.out, *s.out);
    }
    for (const std::string& part : s.errHas) EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
    // A command that succeeds must also keep quiet on the error stream.
    if (s.code == 0) {
      EXPECT_EQ(r.err, "");
    }
  }

  // What the command wrote is what the game reads.
  auto store = engine::StoredSettings::Open(engine::SettingsFile(profile_));
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetString("Gold"), "lots");
  EXPECT_EQ(store->GetFloat("Speed"), 7.0f);
  // Compared exactly: "0.1" has to reach the store as the float nearest to it, without a rounding
  // step on the way.
  EXPECT_EQ(store->GetFloat("Ratio"), 0.1f);
  EXPECT_EQ(store->GetInt("Offset"), -5);
  // The --string flag kept the leading zeros, which a number would have lost.
  EXPECT_EQ(store->GetString("Code"), "007");
  EXPECT_FALSE(store->HasKey("Name"));
}

TEST_F(PrefsCommandTest, HelpAnywhereAndReadingLeavesNoProfileBehind) {
  // Help wins over an unknown command too: "bogus --help" exits with 0, not 2.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--help"}, {"get", "-h"}, {"bogus", "--help"}}) {
    Result r = Run(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("usage: mergecrowd prefs"), std::string::npos);
  }
  // On a profile that does not exist, listing succeeds with nothing to show, while asking for a
  // key fails because the key is missing.
  EXPECT_EQ(Run({"list"}).code, 0);
  EXPECT_EQ(Run({"get", "Gold"}).code, 1);
  EXPECT_FALSE(fs::exists(profile_));
}

// A profile path that names a file is an error for every command, reading ones included: an empty list
// would pass for a profile without settings.
TEST_F(PrefsCommandTest, AProfileThatIsAFileIsRefused) {
  // The temporary stream is destroyed at the end of the statement, so the text is on disk before
  // the first command runs.
  std::ofstream(profile_) << "not a folder";
  for (std::vector<std::string> args : {std::vector<std::string>{"list"},
                                        {"list", "--json"},
                                        {"get", "Gold"},
                                        {"set", "Gold", "5", "--int"},
                                        {"delete", "Gold"}}) {
    Result r = Run(args);
    EXPECT_EQ(r.code, 1) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_NE(r.err.find(profile_.string() + " is not a folder"), std::string::npos) << r.err;
  }
  // Reading the file back shows that set and delete did not replace it with a store.
  std::ifstream in(profile_);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a folder");
}

TEST_F(PrefsCommandTest, ListEscapesOrWritesJson) {
  {
    // The block ends the life of this handle before the commands below open the same file.
    auto store = engine::StoredSettings::Open(engine::SettingsFile(profile_));
    store->SetString("a\tkey", "line one\nline\\two\x01");
    store->SetFloat("b", 0.25f);
    store->SetInt("c", -3);
  }
  // A raw tab or newline in a key or value would break the layout of one line per key with three
  // fields split by tabs. They are therefore written as \t and \n, the backslash is doubled and
  // the control byte becomes \x01.
  EXPECT_EQ(Run({"list"}).out,
            "a\\tkey\tstring\tline one\\nline\\\\two\\x01\n"
            "b\tfloat\t0.25\n"
            "c\tint\t-3\n");
  const Result r = Run({"list", "--json"});
  EXPECT_EQ(r.code, 0) << r.err;
  // In JSON the same strings come back unchanged after parsing, without the escapes of the plain
  // listing.
  const auto doc = nlohmann::json::parse(r.out);
  ASSERT_EQ(doc.size(), 3u);
  EXPECT_EQ(doc[0]["key"], "a\tkey");
  EXPECT_EQ(doc[0]["value"], "line one\nline\\two\x01");
  EXPECT_EQ(doc[1]["type"], "float");
  // 0.25 is exact in binary, so going from float through text to double loses nothing and plain
  // equality holds.
  EXPECT_EQ(doc[1]["value"], 0.25);
  EXPECT_EQ(doc[2]["value"], -3);
  EXPECT_EQ(Run({"get", "c", "--json"}).code, 2);
}

TEST_F(PrefsCommandTest, AGameOwningTheProfileMayBeReadButNotChanged) {
  ASSERT_EQ(Run({"set", "Gold", "150"}).code, 0);
  // The test process holds the lock itself and the commands run in that same process, so the
  // refusal has to work within one process as well.
  auto lock = engine::ProfileLock::Acquire(profile_);
  ASSERT_TRUE(lock);
  EXPECT_EQ(Run({"get", "Gold"}).out, "150\n");
  EXPECT_EQ(Run({"list"}).out, "Gold\tint\t150\n");
  for (std::vector<std::string> args : {std::vector<std::string>{"set", "Gold", "1"}, {"delete", "Gold"}}) {
    const Result r = Run(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("in use by another mergecrowd process"), std::string::npos) << r.err;
  }
  // Ends the ownership; the read after it shows that neither refused command left a change for
  // later.
  lock.reset();
  EXPECT_EQ(Run({"get", "Gold"}).out, "150\n") << "nothing was changed";
}

// A trace or a recording written over the player's store would lose the player's progress.
TEST_F(PrefsCommandTest, SimRefusesATraceFileOrARecordingInsideTheProfile) {
  // Creates the store first, so that one of the paths below names a file that exists and the other
  // a file that does not. Both must be refused.
  ASSERT_EQ(Run({"set", "Gold", "150"}).code, 0);
  for (const char* option : {"--trace", "--record"})
    for (const fs::path& file : {profile_ / "settings.db", profile_ / "trace.jsonl"}) {
      std::ostringstream out, err;
      const int code = RunSimCommand(
          {"--scene", "Level 1", option, file.string(), "--profile", profile_.string()}, out, err);
      EXPECT_EQ(code, 2) << option;
      EXPECT_NE(err.str().find("lies in the profile folder"), std::string::npos) << err.str();
    }
  EXPECT_FALSE(fs::exists(profile_ / "trace.jsonl"));
  EXPECT_EQ(Run({"get", "Gold"}).out, "150\n") << "the player's store is untouched";
}

// Every form of sim that plays on the player's profile waits its turn: a campaign, the hub loop and a
// recorded game refuse a profile another process owns and change nothing in it.
TEST_F(PrefsCommandTest, SimRefusesAProfileAnotherProcessOwns) {
  ASSERT_EQ(Run({"set", "Gold", "150"}).code, 0);
  // The recording lies outside the profile on purpose. Inside it, sim would refuse the path with
  // exit code 2 before the lock came into question.
  const fs::path record = fs::temp_directory_path() / ("mc-owned-record-" + std::to_string(getpid()));
  fs::remove(record);
  auto lock = engine::ProfileLock::Acquire(profile_);
  ASSERT_TRUE(lock);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--levels", "1"},
                                               {"--scene", "Hub", "--levels", "1"},
                                               {"--scene", "Level 1", "--record", record.string()}}) {
    std::vector<std::string> full = args;
    full.insert(full.end(), {"--profile", profile_.string()});
    std::ostringstream out, err;
    EXPECT_EQ(RunSimCommand(full, out, err), 1) << args[0] << " " << args[1];
    EXPECT_NE(err.str().find("in use by another mergecrowd process"), std::string::npos) << err.str();
  }
  // The refusal comes before the recording is opened, so not even an empty file is left.
  EXPECT_FALSE(fs::exists(record));
  lock.reset();
  EXPECT_EQ(Run({"list"}).out, "Gold\tint\t150\n") << "nothing was played on the profile";
}

}  // namespace
}  // namespace app
