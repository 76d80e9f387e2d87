/*
 * Keeps typed settings in a memory cache backed by one SQLite table. Opening goes through TryOpen,
 * which checks the file, loads each readable row with ReadRow and compiles the statements Commit
 * will reuse. Setters change the cache through Touch, which queues the changed node in dirty_;
 * Commit replays that queue, after a pending delete-all, in one transaction and empties it only on
 * success. The dirty_ entries point into cache_, so both must be cleared together and a node may
 * be erased only as its queue entry is dropped.
 */
#include "engine/platform/StoredSettings.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>
#include <type_traits>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The variant's alternatives are in the order of the Type enum.
static_assert(std::is_same_v<std::variant_alternative_t<static_cast<size_t>(StoredSettings::Type::Int),
                                                        StoredSettings::Value>,
                             int>);
static_assert(std::is_same_v<std::variant_alternative_t<static_cast<size_t>(StoredSettings::Type::Float),
                                                        StoredSettings::Value>,
                             float>);
static_assert(std::is_same_v<std::variant_alternative_t<static_cast<size_t>(StoredSettings::Type::String),
                                                        StoredSettings::Value>,
                             std::string>);

// The value column has no declared type, so SQLite keeps each value in the form it was bound in,
// and ReadRow can compare that form with the type column.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings("
    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";

// Valid only while the enum and the variant keep the same order, which the assertions above
// enforce.
StoredSettings::Type TypeOfValue(const StoredSettings::Value& v) {
  return static_cast<StoredSettings::Type>(v.index());
}

// Damage of the file itself, as opposed to a file we may not open or write (permissions, a full disk,
// another process holding a lock): only damage makes us set the file aside.
bool IsDamage(int rc) {
  // Extended result codes keep the primary code in the low 8 bits: 267 (SQLITE_CORRUPT_VTAB) &
  // 0xff is 11, SQLITE_CORRUPT.
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string Message(sqlite3* db, int rc) {
  // db is null when SQLite could not even allocate a connection; the generic text for rc is used
  // then.
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (msg.empty()) msg = sqlite3_errstr(rc);
  return msg;
}

std::string ColumnKind(int column) {
  switch (column) {
    case SQLITE_INTEGER:
      return "an integer";
    case SQLITE_FLOAT:
      return "a number with a fraction";
    case SQLITE_TEXT:
      return "text";
    case SQLITE_BLOB:
      return "binary data";
    default:
      return "nothing (null)";
  }
}

std::string FormatDouble(double v) {
  char buf[64];
  // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// A URI that opens the file read-only as a file nobody changes (no locks, no shared memory).
std::string ImmutableUri(const fs::path& file) {
  std::error_code ec;
  const std::string path = fs::absolute(file, ec).string();
  std::string uri = "file:";
  static const char* hex = "0123456789ABCDEF";
  // Bytes with a meaning in a URI must be escaped: a '?' in a folder name (0x3F) becomes %3F, or
  // it would start the query part early. The unsigned type keeps bytes above 127 valid for isalnum
  // and as table indexes.
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "?immutable=1";
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
  // += appends to the file name itself, where / would add a new path component.
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

// No file yet, or an empty one (SQLite makes a file of 0 bytes until its first write).
bool IsMissingOrEmpty(const fs::path& p) {
  std::error_code ec;
  const auto size = fs::file_size(p, ec);
  // When the size cannot be read, the file counts as missing only if the name is not there at all.
  // An unreadable file or a dangling link is therefore not taken for a new store.
  return ec ? !fs::exists(fs::symlink_status(p, ec)) : size == 0;
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  // Looks at the name without following a link, so a dangling link still counts as taken.
  return fs::exists(fs::symlink_status(p, ec));
}

// Moves file (and its -wal/-shm companions) to "<file>.corrupt-<time>[-n]"; returns the new path of the
// file, or empty with the reason in error.
fs::path MoveAside(const fs::path& file, std::string& error) {
  const std::string stamp = TimeStamp();
  fs::path target;
  // All three names must be free, since rename replaces an existing file. A second move within the
  // same second gets the ending -2, the next -3.
  for (int n = 1;; ++n) {
    target = WithSuffix(file, ".corrupt-" + stamp + (n > 1 ? "-" + std::to_string(n) : ""));
    if (!Exists(target) && !Exists(WithSuffix(target, "-wal")) && !Exists(WithSuffix(target, "-shm"))) break;
  }
  std::error_code ec;
  // The main file goes first: if that fails, the journals have not been touched and still lie
  // beside it.
  fs::rename(file, target, ec);
  if (ec) {
    error = "could not move " + file.string() + " to " + target.string() + ": " + ec.message();
    return {};
  }
  for (const char* companion : {"-wal", "-shm"}) {
    fs::path from = WithSuffix(file, companion);
    if (!Exists(from)) continue;
    fs::rename(from, WithSuffix(target, companion), ec);
    // A journal left behind would be replayed into the fresh file; drop it if it cannot be moved.
    if (ec) fs::remove(from, ec);
  }
  return target;
}

int StepReset(sqlite3_stmt* stmt) {
  // The step's code is kept for the caller; the reset makes the statement ready to be bound and
  // run again.
  int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return rc;
}

}  // namespace

const char* StoredSettings::TypeName(Type type) {
  switch (type) {
    case Type::Int:
      return "int";
    case Type::Float:
      return "float";
    case Type::String:
      return "string";
  }
  // Reached only for a value outside the enum.
  return "int";
}

std::optional<StoredSettings::Type> StoredSettings::ParseTypeName(std::string_view name) {
  if (name == "int") return Type::Int;
  if (name == "float") return Type::Float;
  if (name == "string") return Type::String;
  return std::nullopt;
}

std::string StoredSettings::FormatValue(const Value& value) {
  if (const std::string* s = std::get_if<std::string>(&value)) return *s;
  char buf[64];
  // The float overload gives the shortest digits for a float: 0.1f becomes 0.1, where widening to
  // double first would give 0.10000000149011612.
  std::to_chars_result r = std::holds_alternative<int>(value)
                               ? std::to_chars(buf, buf + sizeof buf, std::get<int>(value))
                               : std::to_chars(buf, buf + sizeof buf, std::get<float>(value));
  return std::string(buf, r.ptr);
}

// ---- opening --------------------------------------------------------------------------------------

std::unique_ptr<StoredSettings> StoredSettings::Open(const fs::path& dbFile, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<StoredSettings> {
    if (error) *error = why;
    return nullptr;
  };
  if (dbFile.empty()) return fail("stored settings: no file given");

  std::error_code ec;
  if (dbFile.has_parent_path()) {
    fs::create_directories(dbFile.parent_path(), ec);
    if (ec)
      return fail("could not create the folder " + dbFile.parent_path().string() + " for stored settings " +
                  dbFile.string() + ": " + ec.message());
  }

  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<StoredSettings> store(new StoredSettings());
  store->path_ = dbFile;
  std::string reason;
  OpenResult result = store->TryOpen(reason);
  if (result == OpenResult::Damaged) {
    // Moved while still open: closing the connection first would let SQLite delete the journal files,
    // which may hold the last writes.
    std::string moveError;
    fs::path aside = MoveAside(dbFile, moveError);
    store->Close();
    if (aside.empty())
      return fail("stored settings " + dbFile.string() + " is damaged (" + reason + ") and " + moveError);
    Log::Warning("stored settings " + dbFile.string() + " is damaged (" + reason + "); moved it to " +
                 aside.string() + " and started a fresh store");
    // Tried once more only; damage reported a second time ends as a failure below instead of
    // moving files in a loop.
    result = store->TryOpen(reason);
  }
  if (result != OpenResult::Ok) {
    store->Close();
    return fail("could not open stored settings " + dbFile.string() + ": " + reason);
  }
  return store;
}

std::unique_ptr<StoredSettings> StoredSettings::OpenReadOnly(const fs::path& dbFile, std::string* error) {
  std::unique_ptr<StoredSettings> store(new StoredSettings());
  store->path_ = dbFile;
  // Must be set before TryOpen, which picks the open flags and the whole read-only path by it.
  store->readOnly_ = true;
  std::string reason;
  if (store->TryOpen(reason) != OpenResult::Ok) {
    store->Close();
    if (error) *error = "could not read stored settings " + dbFile.string() + ": " + reason;
    return nullptr;
  }
  return store;
}

std::unique_ptr<StoredSettings> StoredSettings::OpenInMemory() {
  std::unique_ptr<StoredSettings> store(new StoredSettings());
  // SQLite takes this name as a private database in memory; TryOpen also compares with it to skip
  // the file checks.
  store->path_ = kInMemory;
  std::string reason;
  if (store->TryOpen(reason) != OpenResult::Ok) {
    Log::Error("could not open an in-memory settings store: " + reason);
    return nullptr;
  }
  return store;
}

StoredSettings::OpenResult StoredSettings::TryOpen(std::string& error) {
  // A first attempt may have cached rows before it found damage, so a retry has to start empty.
  cache_.clear();
  dirty_.clear();
  deleteAll_ = false;
  // Decided before the open below, which may itself create an empty file.
  const bool fresh = !readOnly_ && path_ != kInMemory && IsMissingOrEmpty(path_);

  int rc =
      sqlite3_open_v2(path_.c_str(), &db_,
                      readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // sqlite3_open_v2 reads little or nothing of the file, so a small query forces the access and
  // brings out such errors here, while the connection can still be swapped.
  if (rc == SQLITE_OK && readOnly_) {
    // In a folder we may not write, the shared-memory file of the write-ahead log cannot be made:
    // nobody can be writing there either, so the file is read as it stands.
    rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if ((rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_READONLY) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
      rc =
          sqlite3_open_v2(ImmutableUri(path_).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    }
  }
  // A failed open usually still leaves a connection in db_; Message reads its error text, and
  // Close frees it later.
  if (rc != SQLITE_OK) {
    error = Message(db_, rc);
    return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
  }
  sqlite3_extended_result_codes(db_, 1);
  // Waits up to 2 seconds for another connection's lock before giving up with SQLITE_BUSY.
  sqlite3_busy_timeout(db_, 2000);

  // Runs one statement to its end; rows go to onRow.
  auto run = [&](const char* sql, const std::function<bool(sqlite3_stmt*)>& onRow, bool schemaStep) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    // Entered with SQLITE_OK from the prepare. Rows keep the loop going, SQLITE_DONE is turned
    // into SQLITE_OK, and any other code falls through to the error branch.
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
      rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        // A callback that returns false declares the file damaged and sets error itself, as the
        // integrity check does.
        if (onRow && !onRow(stmt)) {
          sqlite3_finalize(stmt);
          return OpenResult::Damaged;
        }
        continue;
      }
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
      break;
    }
    if (rc != SQLITE_OK) {
      // Taken before the finalize, while the connection still holds the text for this error.
      error = Message(db_, rc);
      sqlite3_finalize(stmt);
      // A table of another shape than ours cannot be read: that is damage too.
      if (IsDamage(rc) || (schemaStep && (rc & 0xff) == SQLITE_ERROR)) return OpenResult::Damaged;
      return OpenResult::Failed;
    }
    sqlite3_finalize(stmt);
    return OpenResult::Ok;
  };

  if (readOnly_) {
    OpenResult r = run(
        "SELECT key, type, value FROM settings", [&](sqlite3_stmt* s) { return ReadRow(s); }, false);
    // Read-only opening never moves a file aside, so damage is reported as a plain failure.
    return r == OpenResult::Damaged ? OpenResult::Failed : r;
  }
  // A new file holds nothing worth a sync until its first commit: it is made (switched to the
  // write-ahead log, its table created) without syncs, and a kill or a power cut meanwhile leaves at
  // worst a damaged empty file, which is set aside on the next open. From the first commit on, the
  // store syncs as below.
  OpenResult r = fresh ? run("PRAGMA synchronous=OFF", nullptr, false) : OpenResult::Ok;
  if (r != OpenResult::Ok) return r;
  std::string journalMode;
  r = run(
      "PRAGMA journal_mode=WAL",
      [&](sqlite3_stmt* s) {
        if (const unsigned char* t = sqlite3_column_text(s, 0))
          journalMode = reinterpret_cast<const char*>(t);
        return true;
      },
      false);
  if (r != OpenResult::Ok) return r;
  if (journalMode != "wal" && path_ != kInMemory)
    Log::Warning("stored settings " + path_.string() + ": journal mode is '" + journalMode + "', not WAL");
  // Made here while syncs are still off. An existing file gets the same statement only after its
  // integrity check.
  if (fresh && (r = run(kSchema, nullptr, true)) != OpenResult::Ok) return r;
  // Write-ahead log with NORMAL syncs: a commit that returned survives a kill of the process (it is in
  // the log file); a power cut may lose the last commits but never damages the file.
  if ((r = run("PRAGMA synchronous=NORMAL", nullptr, false)) != OpenResult::Ok) return r;

  // Stops at the first problem; a sound file gives the single row "ok".
  r = run(
      "PRAGMA integrity_check(1)",
      [&](sqlite3_stmt* s) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        std::string line = t ? reinterpret_cast<const char*>(t) : "";
        if (line == "ok") return true;
        error = "integrity check: " + line;
        return false;
      },
      false);
  if (r != OpenResult::Ok) return r;
  // Does nothing when the table exists, whatever its columns. A table lacking the value column
  // passes here and fails in the SELECT below, where the schema flag turns SQLITE_ERROR into
  // damage.
  if ((r = run(kSchema, nullptr, true)) != OpenResult::Ok) return r;

  r = run(
      "SELECT key, type, value FROM settings", [&](sqlite3_stmt* s) { return ReadRow(s); }, true);
  if (r != OpenResult::Ok) return r;

  // Comes last because the statements can be compiled only once the table exists.
  return Prepare(error) ? OpenResult::Ok : OpenResult::Failed;
}

// Returns true on every path: a row that does not fit is skipped, and must not make run condemn
// the whole file.
bool StoredSettings::ReadRow(sqlite3_stmt* s) {
  const unsigned char* k = sqlite3_column_text(s, 0);
  const unsigned char* t = sqlite3_column_text(s, 1);
  if (!k || !t) return true;
  // Built with the byte count, so a key containing a zero byte is kept whole.
  std::string key(reinterpret_cast<const char*>(k), static_cast<size_t>(sqlite3_column_bytes(s, 0)));
  std::optional<Type> type = ParseTypeName(reinterpret_cast<const char*>(t));
  auto ignore = [&](const std::string& why) {
    Log::Warning("stored settings " + path_.string() + ": key '" + key + "' " + why + "; ignored");
    return true;
  };
  if (!type) return ignore(std::string("has unknown type '") + reinterpret_cast<const char*>(t) + "'");
  // Asked before the value is fetched, because fetching it as another type may convert the column.
  const int column = sqlite3_column_type(s, 2);
  Value value;
  switch (*type) {
    case Type::Int: {
      if (column != SQLITE_INTEGER) return ignore("is an int but holds " + ColumnKind(column));
      sqlite3_int64 v = sqlite3_column_int64(s, 2);
      // Checked in 64 bits before the cast: 2147483648, one above INT_MAX, is ignored rather than
      // turned into another number.
      if (v < INT_MIN || v > INT_MAX)
        return ignore("holds " + std::to_string(v) + ", out of the range of an int");
      value = static_cast<int>(v);
      break;
    }
    case Type::Float: {
      // A whole number is accepted as a float, so a stored 3 reads as 3.0.
      if (column != SQLITE_FLOAT && column != SQLITE_INTEGER)
        return ignore("is a float but holds " + ColumnKind(column));
      const double v = sqlite3_column_double(s, 2);
      // Written as a negated <= so that NaN, for which every such comparison is false, is refused
      // too. 1e39 is refused because a float ends near 3.4e38.
      if (!(std::fabs(v) <= std::numeric_limits<float>::max()))
        return ignore("holds " + FormatDouble(v) + ", out of the range of a float");
      value = static_cast<float>(v);
      break;
    }
    case Type::String: {
      // The text is fetched before its length, since sqlite3_column_bytes then counts the
      // converted form. Null gives an empty string of length 0.
      const unsigned char* v = sqlite3_column_text(s, 2);
      value = std::string(v ? reinterpret_cast<const char*>(v) : "",
                          static_cast<size_t>(sqlite3_column_bytes(s, 2)));
      break;
    }
  }
  // Present and not dirty: the slot equals its row, so there is nothing to queue.
  cache_.insert_or_assign(std::move(key), Slot{std::move(value), true, false});
  return true;
}

bool StoredSettings::Prepare(std::string& error) {
  struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } statements[] = {
      {&begin_, "BEGIN"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&upsert_, "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)"},
      {&delete_, "DELETE FROM settings WHERE key = ?1"},
      {&deleteAllStmt_, "DELETE FROM settings"},
  };
  for (auto& s : statements) {
    // The persistent flag tells SQLite that these statements will be kept and reused for long.
    // After a failure the remaining pointers stay null, which Close accepts.
    int rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
    if (rc != SQLITE_OK) {
      error = Message(db_, rc);
      return false;
    }
  }
  return true;
}

void StoredSettings::Close() {
  // Statements go before the connection, since sqlite3_close_v2 keeps a connection alive until its
  // last statement is finalized. Nulling the pointers lets the destructor call Close again after a
  // failed open.
  for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &upsert_, &delete_, &deleteAllStmt_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

StoredSettings::~StoredSettings() {
  // After a failed open that already called Close, db_ is null and no commit is tried.
  if (db_ && HasPendingChanges()) Commit();
  Close();
}

// ---- reading --------------------------------------------------------------------------------------

const StoredSettings::Slot* StoredSettings::Find(std::string_view key) const {
  auto it = cache_.find(key);
  // A deleted key stays in the cache until its row is removed, but readers must see it as missing.
  return it != cache_.end() && it->second.present ? &it->second : nullptr;
}

int StoredSettings::GetInt(std::string_view key, int defaultValue) const {
  const Slot* s = Find(key);
  // get_if gives null for another type, so nothing is converted: a key holding the float 2.0
  // yields defaultValue here.
  const int* v = s ? std::get_if<int>(&s->value) : nullptr;
  return v ? *v : defaultValue;
}

float StoredSettings::GetFloat(std::string_view key, float defaultValue) const {
  const Slot* s = Find(key);
  const float* v = s ? std::get_if<float>(&s->value) : nullptr;
  return v ? *v : defaultValue;
}

std::string StoredSettings::GetString(std::string_view key, std::string defaultValue) const {
  const Slot* s = Find(key);
  const std::string* v = s ? std::get_if<std::string>(&s->value) : nullptr;
  return v ? *v : std::move(defaultValue);
}

bool StoredSettings::HasKey(std::string_view key) const {
  return Find(key) != nullptr;
}

std::optional<StoredSettings::Type> StoredSettings::TypeOf(std::string_view key) const {
  const Slot* s = Find(key);
  if (!s) return std::nullopt;
  return TypeOfValue(s->value);
}

std::vector<StoredSettings::Entry> StoredSettings::List() const {
  std::vector<Entry> out;
  out.reserve(cache_.size());
  for (const auto& [key, slot] : cache_)
    if (slot.present) out.push_back(Entry{key, TypeOfValue(slot.value), slot.value});
  // The hash map has no useful order, so the list is sorted here.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return out;
}

// ---- writing --------------------------------------------------------------------------------------

StoredSettings::Slot& StoredSettings::Touch(std::string_view key) {
  auto it = cache_.find(key);
  if (it == cache_.end()) it = cache_.emplace(std::string(key), Slot{}).first;
  Slot& slot = it->second;
  // Brings back a key deleted since the last commit: its pending removal becomes an ordinary
  // write.
  slot.present = true;
  // The flag keeps each node in dirty_ at most once. Ten writes to one key between commits give
  // one row write, with the last value.
  if (!slot.dirty) {
    slot.dirty = true;
    dirty_.push_back(&*it);
  }
  return slot;
}

void StoredSettings::SetInt(std::string_view key, int value) {
  // Writing the same value again queues nothing, so it causes no disk work. The type must match as
  // well: storing the int 1 over the float 1.0 is a change.
  if (const Slot* s = Find(key);
      s && std::holds_alternative<int>(s->value) && std::get<int>(s->value) == value)
    return;
  Touch(key).value = value;
}

void StoredSettings::SetFloat(std::string_view key, float value) {
  // Such a value would not survive a reopen: SQLite stores NaN as null, and ReadRow ignores null
  // and infinity for a float.
  if (!std::isfinite(value)) {
    Log::Warning("stored settings: refused to store " + FormatValue(value) + " under key '" +
                 std::string(key) + "' (only finite numbers are stored)");
    return;
  }
  if (const Slot* s = Find(key);
      s && std::holds_alternative<float>(s->value) && std::get<float>(s->value) == value)
    return;
  Touch(key).value = value;
}

void StoredSettings::SetString(std::string_view key, std::string_view value) {
  if (const Slot* s = Find(key);
      s && std::holds_alternative<std::string>(s->value) && std::get<std::string>(s->value) == value)
    return;
  // Touch gives a new key an int value, so the first string stored under a key takes the emplace
  // branch.
  Slot& slot = Touch(key);
  if (std::string* str = std::get_if<std::string>(&slot.value))
    str->assign(value);  // keeps the string's buffer
  else
    slot.value.emplace<std::string>(value);
}

bool StoredSettings::DeleteKey(std::string_view key) {
  if (!Find(key)) return false;
  Slot& slot = Touch(key);
  // The slot stays as a marker, because Commit needs the key to delete the row. Setting the value
  // to an int also drops any string it held.
  slot.present = false;
  slot.value = 0;
  return true;
}

void StoredSettings::DeleteAll() {
  // The queue points into the cache, so neither may be cleared alone. Values set afterwards are
  // queued anew and written after the delete-all, so they survive it.
  cache_.clear();
  dirty_.clear();
  deleteAll_ = true;  // also removes rows the cache never held (of a type we could not read)
}

bool StoredSettings::Commit() {
  if (!HasPendingChanges()) return true;
  if (!db_) return false;
  if (readOnly_) {
    // Counts each attempt but logs just the first, so that repeated commits do not flood the log.
    if (failedCommits_++ == 0)
      Log::Error("stored settings " + path_.string() + " are open for reading only; changes are not written");
    return false;
  }

  // SQLITE_DONE in rc means that all steps so far worked; any other code skips the remaining steps
  // and leads to the rollback.
  int rc = StepReset(begin_);
  // Has to run before the queued writes, or it would remove the rows they just stored.
  if (rc == SQLITE_DONE && deleteAll_) rc = StepReset(deleteAllStmt_);
  for (size_t i = 0; rc == SQLITE_DONE && i < dirty_.size(); ++i) {
    const std::string& key = dirty_[i]->first;
    const Slot& slot = dirty_[i]->second;
    const int keyBytes = static_cast<int>(key.size());
    if (!slot.present) {
      // SQLITE_STATIC makes no copy: the key and value must stay unchanged until the step returns,
      // which holds because the cache is not modified in this loop. Each use binds its parameters
      // anew, so old pointers are not read later.
      sqlite3_bind_text(delete_, 1, key.data(), keyBytes, SQLITE_STATIC);
      rc = StepReset(delete_);
      continue;
    }
    sqlite3_bind_text(upsert_, 1, key.data(), keyBytes, SQLITE_STATIC);
    sqlite3_bind_text(upsert_, 2, TypeName(TypeOfValue(slot.value)), -1, SQLITE_STATIC);
    if (const int* v = std::get_if<int>(&slot.value)) {
      sqlite3_bind_int(upsert_, 3, *v);
    } else if (const float* f = std::get_if<float>(&slot.value)) {
      // Widening a float to double is exact, so ReadRow's cast back gives the same float.
      sqlite3_bind_double(upsert_, 3, *f);
    } else {
      const std::string& s = std::get<std::string>(slot.value);
      sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    rc = StepReset(upsert_);
  }
  if (rc == SQLITE_DONE) rc = StepReset(commit_);

  if (rc != SQLITE_DONE) {
    // Fetched before the rollback, which would replace the connection's error text.
    std::string why = Message(db_, rc);
    // Autocommit is on when no transaction is open, either because BEGIN failed or because SQLite
    // already rolled back by itself; a ROLLBACK would then be an error.
    if (!sqlite3_get_autocommit(db_)) StepReset(rollback_);
    if (failedCommits_++ == 0)
      Log::Error("could not commit " + std::to_string(dirty_.size() + (deleteAll_ ? 1 : 0)) +
                 " stored settings change(s) to " + path_.string() + ": " + why +
                 "; they stay queued for the next commit");
    return false;
  }

  if (failedCommits_ > 0) {
    Log::Info("stored settings committed to " + path_.string() + " again after " +
              std::to_string(failedCommits_) + " failed attempt(s)");
    failedCommits_ = 0;
  }
  // Runs only after a successful COMMIT; clearing the flags earlier would lose changes if it
  // failed.
  for (Cache::value_type* node : dirty_) {
    node->second.dirty = false;
    // Erased through an iterator, since the key belongs to the node being destroyed. Its pointer
    // in dirty_ is not used again before the clear below.
    if (!node->second.present) cache_.erase(cache_.find(node->first));
  }
  dirty_.clear();
  deleteAll_ = false;
  return true;
}

}  // namespace engine
