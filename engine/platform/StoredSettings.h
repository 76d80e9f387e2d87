#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The player's stored settings: a durable store of int, float and string values by key, kept in a
// SQLite file of the profile folder.
//
// Every key lives in memory from the moment the store is opened, so reads never touch the disk and a
// write is visible to the next read at once. Writes are queued and reach the file only in Commit(), all
// of them in one transaction; the world commits once per frame and the destructor commits what is left.
// A commit that fails keeps its changes queued for the next one.
//
// Not thread-safe: one store belongs to the thread that runs the world.
class StoredSettings {
 public:
  enum class Type { Int, Float, String };
  using Value = std::variant<int, float, std::string>;

  struct Entry {
    std::string key;
    Type type;
    Value value;
    // The value as text: ints in decimal, floats with the fewest digits that read back the same.
    std::string Text() const { return FormatValue(value); }
  };

  // Opens (or creates) the store in dbFile, creating missing folders. A damaged file is moved aside to
  // "<file>.corrupt-<YYYYMMDD-HHMMSS>" with a warning and a fresh store is used. Returns null, with the
  // reason in *error, only when no store can be opened at all.
  static std::unique_ptr<StoredSettings> Open(const std::filesystem::path& dbFile,
                                              std::string* error = nullptr);

  // Opens an existing store for reading only (another process may own the profile, or its folder may
  // not be writable): nothing is created, moved or written; Commit fails. Null, with the reason in
  // *error, when the file cannot be read.
  static std::unique_ptr<StoredSettings> OpenReadOnly(const std::filesystem::path& dbFile,
                                                      std::string* error = nullptr);

  // A store that lives only in memory (worlds without a profile: tests, tools). Commits work but
  // nothing reaches a file.
  static std::unique_ptr<StoredSettings> OpenInMemory();
  static constexpr const char* kInMemory = ":memory:";

  ~StoredSettings();
  StoredSettings(const StoredSettings&) = delete;
  StoredSettings& operator=(const StoredSettings&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Reads return the default when the key is missing or holds a value of another type.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string defaultValue = "") const;

  // Writes replace the key's value and type. A float that is not finite is refused (with a warning):
  // the key keeps its value.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  std::optional<Type> TypeOf(std::string_view key) const;
  // Returns whether the key existed.
  bool DeleteKey(std::string_view key);
  void DeleteAll();
  // Every key, sorted by key.
  std::vector<Entry> List() const;

  // Writes every change queued since the last successful commit in one transaction. Returns true when
  // nothing is left queued; on failure logs an error naming the file and keeps the changes queued.
  bool Commit();
  bool HasPendingChanges() const { return deleteAll_ || !dirty_.empty(); }

  // "int", "float", "string" (the names used in the file and on the command line).
  static const char* TypeName(Type type);
  static std::optional<Type> ParseTypeName(std::string_view name);
  static std::string FormatValue(const Value& value);

 private:
  struct Slot {
    Value value;
    bool present = true;  // false: deleted, the row still to be removed by the next commit
    bool dirty = false;
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  using Cache = std::unordered_map<std::string, Slot, KeyHash, std::equal_to<>>;

  StoredSettings() = default;
  // The outcome of one attempt to open the file: ok, damaged (to be moved aside) or failed outright.
  enum class OpenResult { Ok, Damaged, Failed };
  OpenResult TryOpen(std::string& error);
  bool Prepare(std::string& error);
  // Takes one row of the table into the cache; a row that cannot be read is reported and skipped.
  bool ReadRow(sqlite3_stmt* row);
  void Close();
  const Slot* Find(std::string_view key) const;
  // The slot for key (created when new), marked as changed.
  Slot& Touch(std::string_view key);

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAllStmt_ = nullptr;

  Cache cache_;
  std::vector<Cache::value_type*> dirty_;  // node pointers stay valid while the cache grows
  bool deleteAll_ = false;
  bool readOnly_ = false;
  int failedCommits_ = 0;  // in a row; only the first of a run is logged
};

}  // namespace engine
