/*
 * Exercises a typed key/value store kept in an SQLite file, and the functions that pick the
 * profile folder and settings file. The fixture gives a test a database path in a temporary
 * folder; the test writes through the store, then looks at the file over a second SQLite
 * connection or by opening the store again. Comparing what the store answers with what the file
 * holds is how queued changes are told from committed ones. Where a test reopens the path, it
 * resets the old store first, so that the destructor has already written what was pending.
 */
#include "engine/platform/StoredSettings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Profile.h"
#include "engine/platform/SettingsCommitSystem.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Type = StoredSettings::Type;

// The folder name joins the test's name and the process id, so tests running in parallel processes
// do not share a database.
class StoredSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    // GoogleTest has a current test only while one is running, SetUp included, so the name is read
    // here and not in a static initialiser.
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("mc_settings_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    // Process ids are reused: a run that died before TearDown may have left a folder of the same
    // name.
    fs::remove_all(dir_);
    file_ = dir_ / "profile" / "settings.db";  // the folder does not exist yet
  }
  void TearDown() override { fs::remove_all(dir_); }

  // EXPECT is used because ASSERT can only return from a void function. A failed open therefore
  // still hands back null, and callers must check the pointer before using it.
  std::unique_ptr<StoredSettings> OpenStore() {
    std::string error;
    auto store = StoredSettings::Open(file_, &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
  }

  // Runs sql on a connection of its own and returns the first column of the first row, if any.
  std::optional<std::string> Raw(const std::string& sql) {
    // sqlite3_open can hand out a handle even when it fails, so the close below runs on both
    // paths; closing null does nothing.
    sqlite3* db = nullptr;
    std::optional<std::string> result;
    if (sqlite3_open(file_.c_str(), &db) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        // One step is enough: it runs a statement such as CREATE TABLE to its end, and stops a
        // SELECT at its first row.
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
          // The text belongs to the statement and must be copied before the finalize. An SQL NULL
          // becomes an empty string, which keeps nullopt for "no row or failed query".
          const unsigned char* t = sqlite3_column_text(stmt, 0);
          result = t ? reinterpret_cast<const char*>(t) : "";
        }
        EXPECT_TRUE(rc == SQLITE_ROW || rc == SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db);
      } else {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
      }
      // Finalize comes before close, because sqlite3_close refuses to close a connection that
      // still has statements. A null statement, left by a failed prepare, is accepted.
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
  }
  // The fallback "?" equals no number, so a failed query also fails the comparison in the test.
  std::string RowCount() { return Raw("SELECT COUNT(*) FROM settings").value_or("?"); }

  fs::path dir_;
  fs::path file_;
};

TEST_F(StoredSettingsTest, DefaultsAndTypesOnRead) {
  auto s = OpenStore();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetInt("Gold", 7), 7);
  EXPECT_EQ(s->GetFloat("Gold", 1.5f), 1.5f);
  EXPECT_EQ(s->GetString("Gold", "none"), "none");
  EXPECT_FALSE(s->HasKey("Gold"));
  EXPECT_EQ(s->TypeOf("Gold"), std::nullopt);

  s->SetInt("Gold", 150);
  // 2.25 has an exact binary form, so comparing with == is sound here.
  s->SetFloat("Speed", 2.25f);
  s->SetString("Name", "Ada");
  EXPECT_EQ(s->GetInt("Gold", 7), 150);
  EXPECT_EQ(s->GetFloat("Speed"), 2.25f);
  EXPECT_EQ(s->GetString("Name"), "Ada");
  EXPECT_EQ(s->TypeOf("Speed"), Type::Float);

  // A key read as another type gives the default.
  EXPECT_EQ(s->GetFloat("Gold", -1.0f), -1.0f);
  EXPECT_EQ(s->GetString("Gold", "d"), "d");
  // Nothing is converted between types: 2.25 does not come back as 2.
  EXPECT_EQ(s->GetInt("Speed", -1), -1);
  EXPECT_EQ(s->GetInt("Name", -1), -1);

  // A write of another type replaces the type.
  s->SetString("Gold", "lots");
  EXPECT_EQ(s->TypeOf("Gold"), Type::String);
  EXPECT_EQ(s->GetInt("Gold", -1), -1);
  EXPECT_EQ(s->GetString("Gold"), "lots");
}

TEST_F(StoredSettingsTest, NothingReachesTheFileBeforeCommit) {
  auto s = OpenStore();
  ASSERT_TRUE(s);
  // WAL mode is recorded in the database file, so this separate connection sees it too. It also
  // lets these outside reads run while the store keeps its own connection open.
  EXPECT_EQ(Raw("PRAGMA journal_mode"), "wal");
  s->SetInt("Gold", 1);
  // 0.1 has no exact binary form, so a lossy trip through the file would show in the exact
  // comparison after reopening.
  s->SetFloat("Speed", 0.1f);
  s->SetString("Name", "Ada");
  // A second write to a queued key replaces the first: four writes end as three rows, with Gold at
  // 2.
  s->SetInt("Gold", 2);
  EXPECT_EQ(RowCount(), "0");
  EXPECT_TRUE(s->HasPendingChanges());

  EXPECT_TRUE(s->Commit());
  EXPECT_FALSE(s->HasPendingChanges());
  EXPECT_EQ(RowCount(), "3");
  // Raw returns a single column, so type and value are joined to check both at once.
  EXPECT_EQ(Raw("SELECT type || ':' || value FROM settings WHERE key = 'Gold'"), "int:2");

  s->SetInt("Gold", 3);
  // The store already holds 3 while the file still has the committed 2.
  EXPECT_EQ(Raw("SELECT value FROM settings WHERE key = 'Gold'"), "2");
  s.reset();  // the destructor commits what is left

  auto again = OpenStore();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetInt("Gold"), 3);
  EXPECT_EQ(again->GetFloat("Speed"), 0.1f);  // exactly the float that was written
  EXPECT_EQ(again->GetString("Name"), "Ada");
  EXPECT_EQ(again->TypeOf("Name"), Type::String);
}

TEST_F(StoredSettingsTest, CommittedWriteSurvivesAKilledProcess) {
  // The store is opened in the child, after the fork, because an SQLite connection must not be
  // carried across one.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::unique_ptr<StoredSettings> s = StoredSettings::Open(file_);
    // _exit skips the exit handlers and static destructors copied from the parent test process.
    // The codes 1, 2 and 3 tell which step went wrong and appear in the parent's failure message.
    if (!s) _exit(1);
    s->SetInt("Gold", 42);
    s->SetString("Name", "Ada");
    if (!s->Commit()) _exit(2);
    s->SetInt("Uncommitted", 1);
    kill(getpid(), SIGKILL);  // no destructor, no commit at exit
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WEXITSTATUS means something only after a normal exit, which is just the case where this
  // message is printed.
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  auto s = OpenStore();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetInt("Gold"), 42);
  EXPECT_EQ(s->GetString("Name"), "Ada");
  EXPECT_FALSE(s->HasKey("Uncommitted"));
}

TEST_F(StoredSettingsTest, DeleteKeyAndDeleteAllAreDurable) {
  auto s = OpenStore();
  ASSERT_TRUE(s);
  s->SetInt("a", 1);
  s->SetInt("b", 2);
  s->SetInt("c", 3);
  ASSERT_TRUE(s->Commit());

  EXPECT_TRUE(s->DeleteKey("b"));
  // The result tells whether the key was there, so a repeated delete gives false even though the
  // first one succeeded.
  EXPECT_FALSE(s->DeleteKey("b"));
  EXPECT_FALSE(s->DeleteKey("never"));
  EXPECT_FALSE(s->HasKey("b"));
  EXPECT_EQ(s->GetInt("b", -1), -1);
  // This key never reached the file, so deleting it has to cancel the queued write too; otherwise
  // the commit would leave three rows and not a and c alone.
  s->SetInt("d", 4);
  EXPECT_TRUE(s->DeleteKey("d"));  // set and deleted within one frame
  ASSERT_TRUE(s->Commit());
  EXPECT_EQ(RowCount(), "2");

  // Order counts within one batch: the clearing must take a and c but spare e, which is written
  // after it. The reset then commits both steps.
  s->DeleteAll();
  EXPECT_FALSE(s->HasKey("a"));
  s->SetString("e", "x");
  s.reset();

  auto again = OpenStore();
  ASSERT_TRUE(again);
  ASSERT_EQ(again->List().size(), 1u);
  EXPECT_EQ(again->GetString("e"), "x");
}

TEST_F(StoredSettingsTest, ListIsSortedByKey) {
  auto s = OpenStore();
  ASSERT_TRUE(s);
  s->SetString("b", "two");
  s->SetFloat("c", 0.5f);
  s->SetInt("a", -1);
  s->SetInt("gone", 9);
  s->DeleteKey("gone");
  std::vector<StoredSettings::Entry> list = s->List();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].key, "a");
  EXPECT_EQ(list[0].type, Type::Int);
  EXPECT_EQ(list[0].Text(), "-1");
  EXPECT_EQ(list[1].key, "b");
  EXPECT_EQ(list[1].Text(), "two");
  EXPECT_EQ(list[2].key, "c");
  EXPECT_EQ(list[2].type, Type::Float);
  EXPECT_EQ(list[2].Text(), "0.5");
}

TEST_F(StoredSettingsTest, DamagedFileIsMovedAsideAndAFreshStoreUsed) {
  struct Case {
    const char* what;
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"garbage bytes",
       [&] {
         // The file is 5000 filler bytes plus the 14 characters of the text, the size checked at
         // the end to show that it was kept whole.
         std::ofstream(file_, std::ios::binary) << std::string(5000, '\x5a') << "not a database";
         std::ofstream(fs::path(file_) += "-wal", std::ios::binary) << "junk";
       }},
      {"a table of another shape", [&] { Raw("CREATE TABLE settings(name TEXT, n INTEGER)"); }},
  };
  fs::create_directories(file_.parent_path());
  std::vector<fs::path> asides;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case leaves a working database behind. Its -wal and -shm companions go too,
    // since SQLite could take an old journal for part of the new file.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(fs::path(file_) += suffix);
    c.damage();
    // The capture must exist before the store is opened, as the warning is logged during the open.
    LogCapture log;
    auto s = OpenStore();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->List().empty());

    fs::path aside;
    for (const auto& e : fs::directory_iterator(file_.parent_path())) {
      std::string name = e.path().filename().string();
      // Looks for the main file set aside in this round: journal companions are skipped, and so
      // are files found in an earlier round.
      if (name.rfind("settings.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos &&
          std::find(asides.begin(), asides.end(), e.path()) == asides.end())
        aside = e.path();
    }
    ASSERT_FALSE(aside.empty()) << "no new file set aside";
    asides.push_back(aside);
    EXPECT_EQ(log.Count(file_.string()), 1);
    EXPECT_EQ(log.Count(aside.string()), 1);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);

    s->SetInt("Gold", 5);
    s.reset();
    // Reopening proves that the replacement is a valid database on disk, not merely a store that
    // works in memory.
    auto again = OpenStore();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetInt("Gold"), 5);
  }
  // The garbage was kept, with its journal, under a name of its own.
  ASSERT_EQ(asides.size(), 2u);
  EXPECT_NE(asides[0], asides[1]);
  // The files are collected in case order, so index 0 is the garbage case.
  EXPECT_EQ(fs::file_size(asides[0]), 5000u + 14u);
  EXPECT_TRUE(fs::exists(fs::path(asides[0]) += "-wal"));
}

TEST_F(StoredSettingsTest, OpenFailsWithTheFileNamedWhenNothingCanBeOpened) {
  fs::create_directories(file_);  // a folder where the file should be
  std::string error;
  EXPECT_EQ(StoredSettings::Open(file_, &error), nullptr);
  EXPECT_NE(error.find(file_.string()), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(file_));  // not mistaken for a damaged file
}

TEST_F(StoredSettingsTest, FailedCommitKeepsTheChangesQueued) {
  auto s = OpenStore();
  ASSERT_TRUE(s);
  s->SetInt("Gold", 1);
  ASSERT_TRUE(s->Commit());
  // The drop goes through another connection; the store keeps its own open and meets the missing
  // table at its next commit.
  Raw("DROP TABLE settings");  // the table is gone under the store's feet

  LogCapture log;
  s->SetInt("Gold", 2);
  s->SetString("Name", "Ada");
  EXPECT_FALSE(s->Commit());
  // A change made after the first failure joins those already waiting.
  s->SetFloat("Speed", 3.0f);
  EXPECT_FALSE(s->Commit());
  EXPECT_TRUE(s->HasPendingChanges());
  EXPECT_EQ(s->GetInt("Gold"), 2);
  ASSERT_EQ(log.Lines().size(), 1u);  // one error for a run of failures, not one per frame
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
  EXPECT_NE(log.Lines()[0].text.find(file_.string()), std::string::npos);

  // The value column has no declared type, so SQLite keeps integers, floats and text as they are
  // given.
  Raw("CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID");
  EXPECT_TRUE(s->Commit());
  // Gold, Name and Speed are written, so neither failed commit dropped anything from the queue.
  EXPECT_EQ(RowCount(), "3");
  EXPECT_EQ(Raw("SELECT value FROM settings WHERE key = 'Gold'"), "2");
}

TEST_F(StoredSettingsTest, TheWorldCommitsAtTheEndOfEachFrame) {
  auto s = OpenStore();
  ASSERT_TRUE(s);
  // Declared after the store, the world is destroyed before it, so the system's reference to the
  // store does not outlive its target.
  World world;
  world.AddSystem<SettingsCommitSystem>(*s);
  s->SetInt("Gold", 1);
  s->SetInt("MaxTier", 2);
  EXPECT_EQ(RowCount(), "0");
  // Commit is not called here; a single step has to bring both writes to the file.
  world.Step(1.0f / 60.0f);
  EXPECT_FALSE(s->HasPendingChanges());
  EXPECT_EQ(RowCount(), "2");
}

TEST(ProfileTest, DefaultProfileDirFollowsTheEnvironment) {
  // Puts a variable back when the test ends, since the environment is shared by the whole process.
  // The value is copied because a later setenv may invalidate the pointer from getenv. A variable
  // that was unset is unset again, not left empty.
  struct SavedEnv {
    std::string name;
    std::optional<std::string> value;
    explicit SavedEnv(std::string n) : name(std::move(n)) {
      if (const char* v = std::getenv(name.c_str())) value = v;
    }
    ~SavedEnv() { value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str()); }
  } xdg("XDG_DATA_HOME"), home("HOME");

  struct Case {
    const char* xdg;  // null: unset
    const char* expected;
  };
  // Only an absolute XDG_DATA_HOME counts; unset, empty and relative values fall back to
  // .local/share under HOME.
  const Case cases[] = {
      {"/data/x", "/data/x/mergecrowd"},
      {nullptr, "/home/p/.local/share/mergecrowd"},
      {"", "/home/p/.local/share/mergecrowd"},
      {"relative/dir", "/home/p/.local/share/mergecrowd"},
  };
  setenv("HOME", "/home/p", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DefaultProfileDir(), fs::path(c.expected));
  }
  EXPECT_EQ(SettingsFile("/p"), fs::path("/p/settings.db"));
}

}  // namespace
}  // namespace engine
