#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class WallClock;

// A value of an event parameter: text, integer, floating-point or boolean.
using EventValue = std::variant<std::string, int, double, bool>;
struct EventParam {
  std::string key;
  EventValue value;
};
using EventParams = std::vector<EventParam>;  // in the order the caller gave them

struct OutboxEvent {
  long long id = 0;
  std::string service;  // "metrics", "progression", "social", "attribution"
  std::string name;
  EventParams params;
  long long timeMillis = 0;  // wall clock, ms since 1970 UTC
  std::string session;
  std::string install;
  bool delivered = false;

  // {"service", "name", "parameters": [{"key", "type", "value"}...], "time", "session", "install_id"}
  nlohmann::json ToJson() const;
};

const char* EventValueType(const EventValue& v);  // "string", "int", "float", "bool"

struct UploadConfig {
  std::string url;  // empty: events stay queued
  int batchSize = 50;
  double intervalSeconds = 10;
  double retrySeconds = 2;
  double retryMaxSeconds = 300;
  double timeoutSeconds = 10;
};

// The durable outbox of every reported event: a SQLite database (WAL) in the profile folder.
// Add queues an event in memory; Commit (once per frame, at its end) writes the frame's events in one
// transaction, so whatever was committed survives a crash or a kill. A worker thread uploads pending
// events in batches by HTTP POST (a JSON array, one object per event) and marks them delivered only
// after a 2xx answer; failures back off (doubling) and retry. Nothing on the calling thread waits for
// the network.
class EventOutbox {
 public:
  static constexpr const char* kFileName = "events.db";
  static std::filesystem::path FileIn(const std::filesystem::path& profileDir) {
    return profileDir / kFileName;
  }

  // Opens or creates the outbox; a damaged file is moved aside and a fresh one used. Null with the
  // reason in *error when none can be opened.
  static std::unique_ptr<EventOutbox> Open(const std::filesystem::path& file, std::string* error = nullptr);
  ~EventOutbox();  // commits what is queued, then gives the worker its grace time
  EventOutbox(const EventOutbox&) = delete;
  EventOutbox& operator=(const EventOutbox&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  void SetIdentity(std::string session, std::string install);
  void SetClock(const WallClock* clock) { clock_ = clock; }

  void Add(std::string service, std::string name, EventParams params);
  int Queued() const { return static_cast<int>(queued_.size()); }
  // Writes the queued events; false (they stay queued) when the database is busy or failing.
  bool Commit();
  // Asks the worker to send at once once the queued events are committed.
  void Flush();
  // How often a flush was asked for (inspection).
  int FlushRequests() const { return flushRequests_; }

  // ---- the upload worker ----
  // Starts the worker that uploads the pending events; with no address (an empty url) none starts, as
  // nothing would ever be sent.
  void StartUploader(UploadConfig config);
  // Lets the worker deliver what is pending for at most grace, then stops it.
  void StopUploader(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));
  bool UploaderRunning() const { return worker_.joinable(); }

  // ---- inspection (the events command, tests) ----
  std::vector<OutboxEvent> List() const;
  int CountPending() const;
  int CountAll() const;
  void Clear();

 private:
  EventOutbox() = default;
  void Run();
  bool DeliverBatch(sqlite3* db, double timeoutSeconds, bool& anyLeft);

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  // Commit's statements, prepared on its first write and kept; finalised before db_ closes
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  const WallClock* clock_ = nullptr;
  std::string session_, install_;
  std::vector<OutboxEvent> queued_;
  bool flushAfterCommit_ = false;
  int flushRequests_ = 0;

  UploadConfig config_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool sendNow_ = false;
  std::chrono::steady_clock::time_point stopDeadline_{};
};

}  // namespace engine
