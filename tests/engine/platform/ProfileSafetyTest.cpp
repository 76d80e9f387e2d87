/*
 * Exercises how stored settings and the profile directory hold up against bad data and shared use.
 * Settings rows are damaged through plain SQLite and read back through StoredSettings, which
 * should log and skip them. Other tests open a store for reading beside its owner, take the
 * profile lock twice, and ask whether output paths lead into the profile by way of links or dots.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Profile.h"
#include "engine/platform/ProfileLock.h"
#include "engine/platform/StoredSettings.h"
#include "support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Runs SQL behind the store's back. A failed ASSERT leaves only this helper, not the calling test.
void Exec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* msg = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
  // The message stays null on success, and sqlite3_free accepts null.
  sqlite3_free(msg);
  sqlite3_close(db);
}

TEST(StoredValueReading, RowsThatCannotBeReadAreReportedAndSkipped) {
  test_support::TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  { ASSERT_NE(StoredSettings::Open(file), nullptr); }
  // The block above opened the store and closed it again, so the table exists by now and no other
  // connection is open during these inserts.
  Exec(file,
       "INSERT INTO settings VALUES ('IntText', 'int', 'twelve'), ('IntFraction', 'int', 2.5), "
       "('FloatHuge', 'float', 1e300), ('FloatText', 'float', 'x'), ('IntBlob', 'int', x'01'), "
       "('Good', 'int', 7), ('GoodFloat', 'float', 3)");
  LogCapture log;
  auto store = StoredSettings::Open(file);
  ASSERT_NE(store, nullptr);
  struct Case {
    const char* key;
    const char* says;
  } bad[] = {{"IntText", "holds text"},
             {"IntFraction", "holds a number with a fraction"},
             {"FloatHuge", "out of the range of a float"},
             {"FloatText", "holds text"},
             {"IntBlob", "holds binary data"}};
  for (const Case& c : bad) {
    SCOPED_TRACE(c.key);
    EXPECT_FALSE(store->HasKey(c.key));
    // A skipped row behaves like a missing key, so the caller's fallback comes back.
    EXPECT_EQ(store->GetInt(c.key, -1), -1);
    EXPECT_TRUE(log.Contains(std::string("key '") + c.key + "' ")) << "the skipped row is named";
    EXPECT_TRUE(log.Contains(c.says));
  }
  EXPECT_EQ(store->GetInt("Good"), 7);
  // The row holds the integer 3; a whole number is still a valid float.
  EXPECT_FLOAT_EQ(store->GetFloat("GoodFloat"), 3.0f);
}

TEST(StoredValueReading, NonFiniteFloatsAreRefused) {
  auto store = StoredSettings::OpenInMemory();
  LogCapture log;
  store->SetFloat("Speed", 1.5f);
  for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()}) {
    store->SetFloat("Speed", bad);
    // A refused write leaves the earlier value in place instead of clearing it.
    EXPECT_FLOAT_EQ(store->GetFloat("Speed"), 1.5f);
  }
  store->SetFloat("Fresh", std::numeric_limits<float>::infinity());
  EXPECT_FALSE(store->HasKey("Fresh"));
  EXPECT_TRUE(log.Contains("only finite numbers"));
}

TEST(StoredValueReading, ReadOnlyOpeningReadsAndNeverWrites) {
  test_support::TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  std::string error;
  EXPECT_EQ(StoredSettings::OpenReadOnly(file, &error), nullptr);
  EXPECT_FALSE(fs::exists(file)) << "reading a missing store creates nothing";
  EXPECT_NE(error.find(file.string()), std::string::npos);

  auto owner = StoredSettings::Open(file);
  owner->SetInt("Gold", 300);
  ASSERT_TRUE(owner->Commit());
  // The owner now sees 999 and a reader 300, which is what the next part relies on.
  owner->SetInt("Gold", 999);  // not committed: readers see the last commit

  LogCapture quiet;
  auto reader = StoredSettings::OpenReadOnly(file, &error);
  ASSERT_NE(reader, nullptr) << error;
  EXPECT_EQ(reader->GetInt("Gold"), 300);
  reader->SetInt("Gold", 1);
  // Setting a value on the reader gives no error by itself; the refusal shows when it is
  // committed.
  EXPECT_FALSE(reader->Commit());
  reader.reset();
  ASSERT_TRUE(owner->Commit());
  owner.reset();
  // A fresh opening finds the owner's 999, so the reader's 1 left no trace and the pending change
  // survived.
  EXPECT_EQ(StoredSettings::Open(file)->GetInt("Gold"), 999);
}

TEST(ProfileLockTest, OneOwnerAtATime) {
  test_support::TempDir dir;
  const fs::path profile = dir.path() / "p";
  std::string error;
  auto first = ProfileLock::Acquire(profile, &error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_TRUE(fs::exists(profile / ProfileLock::kFileName));
  // The second attempt comes from the same process and must fail as well, which is why the message
  // carries this process's own id.
  EXPECT_EQ(ProfileLock::Acquire(profile, &error), nullptr);
  EXPECT_NE(error.find("in use by another mergecrowd process (process " + std::to_string(getpid()) + ")"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find(profile.string()), std::string::npos);
  first.reset();
  // The returned lock is a temporary and is released at the end of this statement.
  EXPECT_NE(ProfileLock::Acquire(profile, &error), nullptr) << "the lock ends with its owner";
}

TEST(ProfileLockTest, OutputPathsInsideTheProfileAreRecognised) {
  test_support::TempDir dir;
  const fs::path profile = dir.path() / "p";
  fs::create_directories(profile);
  dir.Write("p/settings.db", "x");
  dir.Write("elsewhere/keep.txt", "x");
  fs::create_symlink(profile / "settings.db", dir.path() / "link.db");
  fs::create_hard_link(profile / "settings.db", dir.path() / "hard.db");
  fs::create_symlink(profile, dir.path() / "plink");
  // With these links in place the cases need more than a comparison of text. The hard link has a
  // path wholly outside, so only the identity of the file gives it away; "p2" merely begins like
  // "p" and is outside; "new/trace.jsonl" does not exist yet but counts as inside.
  struct Case {
    fs::path path;
    bool inside;
  } cases[] = {
      {profile, true},
      {profile / "settings.db", true},
      {profile / "settings.db-wal", true},
      {profile / "new" / "trace.jsonl", true},
      {dir.path() / "elsewhere" / ".." / "p" / "settings.db", true},
      {dir.path() / "link.db", true},
      {dir.path() / "hard.db", true},
      {dir.path() / "plink" / "settings.db", true},
      {dir.path() / "p2" / "trace.jsonl", false},
      {dir.path() / "elsewhere" / "keep.txt", false},
      {dir.path() / "trace.jsonl", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInsideProfile(profile, c.path), c.inside) << c.path;
  // A trailing slash on the profile path must not change the answer.
  EXPECT_TRUE(IsInsideProfile(profile.string() + "/", profile / "settings.db"));
}

}  // namespace
}  // namespace engine
