/*
 * Stores reported events in SQLite and posts them to a collector from a worker thread. Add puts an
 * event in queued_, Commit turns the queue into rows in one transaction, and Run reads undelivered
 * rows over its own connection, sends them through DeliverBatch and marks them. The two sides meet
 * in the database and in stop_, sendNow_ and stopDeadline_, which mutex_ guards while the worker
 * runs. queued_ has no lock, so the calls that touch it belong on one thread.
 */
#include "engine/services/EventOutbox.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/WallClock.h"

namespace engine {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// AUTOINCREMENT does not hand out an id again even after Clear, so id order is insertion order and
// a mark by id cannot hit a later event. The index leads with delivered, which lets pending rows
// be read in id order without passing over the delivered ones.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS events ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, service TEXT NOT NULL, name TEXT NOT NULL,"
    " params TEXT NOT NULL, time INTEGER NOT NULL, session TEXT NOT NULL, install TEXT NOT NULL,"
    " delivered INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS events_pending ON events(delivered, id);";

// A prepared statement that finalizes itself.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  // A failed prepare leaves s null, which operator bool reports; finalizing null in the destructor
  // does nothing.
  Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
  ~Stmt() { sqlite3_finalize(s); }
  // A copy would finalize the same statement twice.
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  explicit operator bool() const { return s != nullptr; }
};

// Runs a statement that returns no rows and makes it ready to run again; true when it succeeded.
bool StepReset(sqlite3_stmt* stmt) {
  // The reset runs after a failed step too, so that the statement can be used again. It keeps the
  // bound values, so a caller has to bind each parameter anew before the next run.
  const bool done = sqlite3_step(stmt) == SQLITE_DONE;
  sqlite3_reset(stmt);
  return done;
}

// SQLite gives a null pointer for a NULL column, and a std::string must not be built from null,
// hence the empty text.
std::string Text(sqlite3_stmt* s, int col) {
  const unsigned char* t = sqlite3_column_text(s, col);
  return t ? reinterpret_cast<const char*>(t) : "";
}

// The type word is stored beside the value because ParamsFromJson picks the variant's alternative
// by it. An int 3 becomes {"key": ..., "type": "int", "value": 3}.
Json ParamsToJson(const EventParams& params) {
  Json arr = Json::array();
  for (const auto& p : params) {
    Json v;
    std::visit([&](const auto& x) { v = x; }, p.value);
    arr.push_back({{"key", p.key}, {"type", EventValueType(p.value)}, {"value", v}});
  }
  return arr;
}

// Reads back what ParamsToJson wrote, keeping the order. A value that does not fit its type word
// is kept as text instead of being dropped: type "int" with 2.5 comes back as the string "2.5".
// Entries without a key or a value are skipped.
EventParams ParamsFromJson(const Json& arr) {
  EventParams params;
  if (!arr.is_array()) return params;
  for (const auto& p : arr) {
    if (!p.is_object() || !p.contains("key") || !p.contains("value")) continue;
    const std::string type = p.value("type", "");
    const Json& v = p["value"];
    EventValue value;
    if (type == "int" && v.is_number_integer())
      value = v.get<int>();
    else if (type == "float" && v.is_number())
      value = v.get<double>();
    else if (type == "bool" && v.is_boolean())
      value = v.get<bool>();
    else if (v.is_string())
      value = v.get<std::string>();
    else
      value = v.dump();
    params.push_back({p["key"].is_string() ? p["key"].get<std::string>() : p["key"].dump(), value});
  }
  return params;
}

// Used by both connections, the outbox's own with a short busy wait and the worker's with a longer
// one. On failure it returns null with the reason in error and leaves no handle open.
sqlite3* OpenDb(const fs::path& file, int busyMs, std::string& error) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // When the size cannot be read, the file counts as new only if nothing at all has that name. A
  // file that exists but cannot be measured therefore gets the setup with syncs on.
  const bool fresh = ec ? !fs::exists(fs::symlink_status(file, ec)) : size == 0;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle that carries the message and has to be closed,
    // so the message is copied out first.
    error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, busyMs);
  // WAL: the worker reads and marks while the frame appends; NORMAL survives a crash or kill of the
  // process (what was committed stays). A new file is made without syncs (it holds nothing yet; a cut
  // meanwhile leaves at most a damaged empty file, set aside on the next open), in one transaction.
  char* msg = nullptr;
  const std::string setup =
      fresh ? std::string("PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL; BEGIN;") + kSchema +
                  "COMMIT; PRAGMA synchronous=NORMAL;"
            : std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") + kSchema;
  // The count makes SQLite read the events table, so damage there shows up now and not at the
  // first commit. If only the count fails, msg is null and the text comes from the connection.
  if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &msg) != SQLITE_OK ||
      sqlite3_exec(db, "SELECT count(*) FROM events", nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

// The column numbers follow the SELECT lists of List and DeliverBatch; a change to either list has
// to be made in all three places.
OutboxEvent ReadRow(sqlite3_stmt* s) {
  OutboxEvent e;
  e.id = sqlite3_column_int64(s, 0);
  e.service = Text(s, 1);
  e.name = Text(s, 2);
  // Parsing with exceptions off turns bad text into a discarded value, which is no array, so the
  // event is still read but without parameters.
  e.params = ParamsFromJson(Json::parse(Text(s, 3), nullptr, false));
  e.timeMillis = sqlite3_column_int64(s, 4);
  e.session = Text(s, 5);
  e.install = Text(s, 6);
  e.delivered = sqlite3_column_int(s, 7) != 0;
  return e;
}

}  // namespace

// The cases follow the order of the alternatives in EventValue. The words are stored in the rows
// and compared in ParamsFromJson, so changing one makes older rows read back as text.
const char* EventValueType(const EventValue& v) {
  switch (v.index()) {
    case 0:
      return "string";
    case 1:
      return "int";
    case 2:
      return "float";
    default:
      return "bool";
  }
}

Json OutboxEvent::ToJson() const {
  return {{"service", service}, {"name", name},       {"parameters", ParamsToJson(params)},
          {"time", timeMillis}, {"session", session}, {"install_id", install}};
}

std::unique_ptr<EventOutbox> EventOutbox::Open(const fs::path& file, std::string* error) {
  std::unique_ptr<EventOutbox> box(new EventOutbox());
  box->path_ = file;
  std::error_code ec;
  // The result is not checked here: if the folder is missing, the open below fails and gives the
  // reason.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  std::string why;
  box->db_ = OpenDb(file, 100, why);
  // A file is set aside only if there is one; when nothing could be created, the first reason goes
  // straight to the caller.
  if (!box->db_ && fs::exists(file, ec)) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const fs::path aside = file.string() + ".corrupt-" + stamp;
    fs::rename(file, aside, ec);
    // The side files belong to the database just moved away and must not be met by the new one of
    // the same name.
    fs::remove(file.string() + "-wal", ec);
    fs::remove(file.string() + "-shm", ec);
    Log::Warning("event outbox: " + file.string() + " is damaged (" + why + "); moved to " + aside.string() +
                 ", starting a fresh one");
    box->db_ = OpenDb(file, 100, why);
  }
  if (!box->db_) {
    if (error) *error = "cannot open the event outbox " + file.string() + ": " + why;
    return nullptr;
  }
  return box;
}

EventOutbox::~EventOutbox() {
  // The commit comes first so that the worker's last deliveries can include these events. The
  // worker is joined before the statements and the connection go, and the statements go before the
  // connection because SQLite refuses to close one that still has any.
  Commit();
  StopUploader();
  for (sqlite3_stmt* stmt : {begin_, commit_, rollback_, insert_}) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

// Add copies these values into each event, so events already queued keep the earlier identity.
void EventOutbox::SetIdentity(std::string session, std::string install) {
  session_ = std::move(session);
  install_ = std::move(install);
}

void EventOutbox::Add(std::string service, std::string name, EventParams params) {
  OutboxEvent e;
  e.service = std::move(service);
  e.name = std::move(name);
  e.params = std::move(params);
  // The time is that of the call, not of the commit, so an event that waits through failed commits
  // keeps its own moment.
  e.timeMillis = clock_ ? clock_->NowMillis() : SystemWallClock().NowMillis();
  e.session = session_;
  e.install = install_;
  queued_.push_back(std::move(e));
}

// Only notes the request. Commit passes it on once the rows are written, as a worker woken now
// would not find the queued events in the database.
void EventOutbox::Flush() {
  flushAfterCommit_ = true;
  ++flushRequests_;
}

bool EventOutbox::Commit() {
  if (!queued_.empty()) {
    // prepared on the first commit and kept: parsing the SQL each time cost as much as the writes
    auto prepare = [&](sqlite3_stmt*& stmt, const char* sql) {
      if (!stmt) sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
      return stmt != nullptr;
    };
    if (!prepare(begin_, "BEGIN IMMEDIATE") || !prepare(commit_, "COMMIT") ||
        !prepare(rollback_, "ROLLBACK") ||
        !prepare(insert_,
                 "INSERT INTO events(service, name, params, time, session, install) VALUES(?1, ?2, ?3, ?4, "
                 "?5, ?6)")) {
      Log::Error("event outbox: cannot prepare the writes of " + path_.string() + ": " + sqlite3_errmsg(db_) +
                 " (the events stay queued)");
      return false;
    }
    // IMMEDIATE takes the write lock at the start, so a busy database is met here, before any row
    // is written. The queue and a pending flush request then stay for the next Commit.
    if (!StepReset(begin_)) return false;
    bool ok = true;
    for (const auto& e : queued_) {
      if (!ok) break;
      const std::string params = ParamsToJson(e.params).dump();
      // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on how long
      // params lives.
      sqlite3_bind_text(insert_, 1, e.service.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert_, 2, e.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert_, 3, params.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert_, 4, e.timeMillis);
      sqlite3_bind_text(insert_, 5, e.session.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert_, 6, e.install.c_str(), -1, SQLITE_TRANSIENT);
      ok = StepReset(insert_);
    }
    if (!ok || !StepReset(commit_)) {
      Log::Error("event outbox: cannot write " + path_.string() + ": " + sqlite3_errmsg(db_) +
                 " (the events stay queued)");
      // The rollback removes the rows already inserted; without it, the retry of the whole queue
      // would store them twice. It comes after the log line, since it would replace the
      // connection's error message.
      StepReset(rollback_);
      return false;
    }
    queued_.clear();
  }
  // Reached with an empty queue as well, so a flush without new events still wakes the worker for
  // older pending ones.
  if (flushAfterCommit_) {
    flushAfterCommit_ = false;
    {
      std::lock_guard lock(mutex_);
      sendNow_ = true;
    }
    wake_.notify_all();
  }
  return true;
}

// Shows committed rows only; events still in queued_ are counted by Queued.
std::vector<OutboxEvent> EventOutbox::List() const {
  std::vector<OutboxEvent> out;
  Stmt q(db_, "SELECT id, service, name, params, time, session, install, delivered FROM events ORDER BY id");
  while (q && sqlite3_step(q.s) == SQLITE_ROW) out.push_back(ReadRow(q.s));
  return out;
}

int EventOutbox::CountPending() const {
  Stmt q(db_, "SELECT count(*) FROM events WHERE delivered = 0");
  return q && sqlite3_step(q.s) == SQLITE_ROW ? sqlite3_column_int(q.s, 0) : 0;
}

int EventOutbox::CountAll() const {
  Stmt q(db_, "SELECT count(*) FROM events");
  return q && sqlite3_step(q.s) == SQLITE_ROW ? sqlite3_column_int(q.s, 0) : 0;
}

void EventOutbox::Clear() {
  queued_.clear();
  sqlite3_exec(db_, "DELETE FROM events", nullptr, nullptr, nullptr);
}

void EventOutbox::StartUploader(UploadConfig config) {
  // The old worker has to be joined before config_ and the flags change, because it reads config_
  // without a lock.
  if (worker_.joinable()) StopUploader(std::chrono::milliseconds(0));
  config_ = std::move(config);
  // A batch of zero would send nothing while rows are pending.
  config_.batchSize = std::max(1, config_.batchSize);
  stop_ = false;
  sendNow_ = false;
  // with no address nothing is ever sent (the events stay queued): no worker and no second connection
  if (config_.url.empty()) return;
  worker_ = std::thread([this] { Run(); });
}

void EventOutbox::StopUploader(std::chrono::milliseconds grace) {
  if (!worker_.joinable()) return;
  {
    // Changing the flag under the mutex keeps the wake-up from falling between the worker's check
    // of the condition and its going to sleep.
    std::lock_guard lock(mutex_);
    stop_ = true;
    stopDeadline_ = std::chrono::steady_clock::now() + grace;
  }
  wake_.notify_all();
  worker_.join();
}

// Sends the oldest pending events as one request. True means nothing was pending or the batch was
// accepted, and anyLeft then tells whether another batch waits. It runs without mutex_, so Add and
// Commit go on during the request.
bool EventOutbox::DeliverBatch(sqlite3* db, double timeoutSeconds, bool& anyLeft) {
  anyLeft = false;
  std::vector<OutboxEvent> batch;
  {
    // The inner block finalizes the query before the request, so no read transaction stays open
    // while the network is slow.
    Stmt q(
        db,
        "SELECT id, service, name, params, time, session, install, delivered FROM events WHERE delivered = 0 "
        "ORDER BY id LIMIT ?1");
    if (!q) return false;
    // One row more than the batch is asked for, to learn whether more remain. With a batch size of
    // 50 and 120 pending, 51 rows are read, 50 sent and anyLeft set; the next calls send 50 and
    // then 20.
    sqlite3_bind_int(q.s, 1, config_.batchSize + 1);
    while (sqlite3_step(q.s) == SQLITE_ROW) batch.push_back(ReadRow(q.s));
  }
  if (batch.empty()) return true;
  if (static_cast<int>(batch.size()) > config_.batchSize) {
    batch.pop_back();
    anyLeft = true;
  }
  Json body = Json::array();
  for (const auto& e : batch) body.push_back(e.ToJson());
  HttpRequest request;
  request.method = "POST";
  request.url = config_.url;
  request.headers = {{"Content-Type", "application/json"}};
  request.body = body.dump();
  request.timeoutSeconds = timeoutSeconds;
  const HttpResponse response = HttpClient::PerformBlocking(request);
  if (!response.Ok()) {
    anyLeft = true;
    Log::Warning("event outbox: upload of " + std::to_string(batch.size()) + " events failed (" +
                 (response.error.empty() ? "status " + std::to_string(response.status) : response.error) +
                 "); retrying later");
    return false;
  }
  // One transaction marks the whole batch. If the process ends between the answer and this commit,
  // the events are still pending and go out again on the next run, so an event may arrive more
  // than once.
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  Stmt mark(db, "UPDATE events SET delivered = 1 WHERE id = ?1");
  for (const auto& e : batch) {
    sqlite3_bind_int64(mark.s, 1, e.id);
    sqlite3_step(mark.s);
    sqlite3_reset(mark.s);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return true;
}

void EventOutbox::Run() {
  using Clock = std::chrono::steady_clock;
  auto seconds = [](double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
  };
  std::string why;
  // The worker has its own connection, so its transactions stay apart from those of Commit.
  sqlite3* db = OpenDb(path_, 2000, why);
  if (!db) {
    Log::Error("event outbox: the upload worker cannot open " + path_.string() + ": " + why);
    return;
  }
  double backoff = config_.retrySeconds;
  bool backingOff = false;
  Clock::time_point next = Clock::now();  // what the last run left goes out at once
  std::unique_lock lock(mutex_);
  for (;;) {
    // Wakes for a stop, for a flush, or when next is reached. During a back-off a flush does not
    // count, so frequent flushes cannot shorten the wait after a failure.
    wake_.wait_until(lock, next, [&] { return stop_ || (sendNow_ && !backingOff) || Clock::now() >= next; });
    if (stop_) break;
    sendNow_ = false;
    // The lock is released for the upload, so Commit and StopUploader can set their flags without
    // waiting for it. A flush that comes meanwhile leaves sendNow_ set for the next round.
    lock.unlock();
    bool left = false;
    if (config_.url.empty()) {
      next = Clock::now() + seconds(config_.intervalSeconds);  // no address: the events stay queued
    } else {
      bool ok = true;
      do {
        ok = DeliverBatch(db, config_.timeoutSeconds, left);
      } while (ok && left);
      if (ok) {
        backoff = config_.retrySeconds;
        backingOff = false;
        next = Clock::now() + seconds(config_.intervalSeconds);
      } else {
        backingOff = true;
        next = Clock::now() + seconds(backoff);
        // With the default settings the waits are 2, 4, 8 and so on up to 256 seconds, then 300
        // each time; the first success returns to 2.
        backoff = std::min(backoff * 2, config_.retryMaxSeconds);
      }
    }
    lock.lock();
    if (Clock::now() >= next) backingOff = false;
  }
  const Clock::time_point deadline = stopDeadline_;
  lock.unlock();
  // the last moments before exit: deliver what is pending, never past the deadline
  if (!config_.url.empty()) {
    bool left = true;
    while (left) {
      const double remaining = std::chrono::duration<double>(deadline - Clock::now()).count();
      // With a grace of 2 seconds and a timeout of 10, the request gets just under 2 seconds.
      // Below 0.05 seconds no further request is begun.
      if (remaining < 0.05) break;
      if (!DeliverBatch(db, std::min(remaining, config_.timeoutSeconds), left)) break;
    }
  }
  sqlite3_close(db);
}

}  // namespace engine
