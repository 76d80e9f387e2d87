/*
 * Checks that queued events reach the database file on Commit, survive the death of the process
 * and are uploaded until a collector accepts them. Add only queues an event; Commit writes the
 * queue to the file, and the uploader sends pending events from there in batches and marks them
 * delivered. The tests look at the result through List, CountPending and Queued, and at the other
 * end through a local collector. That collector answers on server threads, so its records are read
 * under its mutex.
 */
#include "engine/services/EventOutbox.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

using engine::EventOutbox;
using engine::EventParams;
using test_support::WaitFor;

namespace {

const EventParams kParams = {
    {"level", std::string("Level_3")}, {"result", true}, {"time", 12.5}, {"progress", 100}};

// A child process commits one frame, queues one more event and is then killed, so no destructor or
// exit handler can write the rest. The parent opens the same file afterwards and must find the two
// committed events only.
TEST(EventOutbox, WhatACommitWroteSurvivesAKillAndWhatItDidNotIsGone) {
  test_support::TempDir dir;
  const auto file = EventOutbox::FileIn(dir.path());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // the child: one committed frame with two events, one event of a frame that never ends
    auto box = EventOutbox::Open(file);
    box->SetIdentity("s-1", "i-1");
    box->Add("metrics", "level_finish", kParams);
    box->Add("progression", "progression", {{"status", std::string("start")}});
    const char ok = box->Commit() ? 'y' : 'n';
    // Queued after the commit and before the byte is sent, so it is certainly in the child's
    // memory when the kill comes.
    box->Add("metrics", "lost", {});
    (void)!write(ready[1], &ok, 1);
    pause();
    _exit(0);
  }
  // With the parent's copy of the write end closed, the read below returns 0 if the child dies
  // early, instead of blocking forever.
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  EXPECT_EQ(ok, 'y');
  kill(child, SIGKILL);
  int status = 0;
  // Waits until the child is really gone, so that its hold on the database has ended before the
  // file is opened again.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  auto box = EventOutbox::Open(file);
  ASSERT_TRUE(box);
  const auto events = box->List();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].service, "metrics");
  EXPECT_EQ(events[0].name, "level_finish");
  EXPECT_EQ(events[0].session, "s-1");
  EXPECT_EQ(events[0].install, "i-1");
  EXPECT_FALSE(events[0].delivered);
  ASSERT_EQ(events[0].params.size(), kParams.size());
  for (size_t i = 0; i < kParams.size(); ++i) {  // keys in order, each with its type
    EXPECT_EQ(events[0].params[i].key, kParams[i].key);
    EXPECT_EQ(events[0].params[i].value, kParams[i].value);
  }
  EXPECT_EQ(events[1].name, "progression");
}

// A collector that fails its first answers, then takes every batch.
struct FlakyCollector {
  // The handler runs on a server thread and fills answers and events, so both it and the tests
  // take the mutex.
  test_support::LocalHttpServer server;
  std::mutex mutex;
  std::vector<int> answers;
  std::vector<nlohmann::json> events;
  int failFirst = 0;
  explicit FlakyCollector(int fails) : failFirst(fails) {
    server.server().Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      // The number of answers given so far decides: with failFirst 1 the first request sees 0 < 1
      // and gets 500, the second sees 1 and gets 200.
      res.status = static_cast<int>(answers.size()) < failFirst ? 500 : 200;
      answers.push_back(res.status);
      // Events of a refused batch are not recorded, so a batch that is sent again after a 500
      // shows up once.
      if (res.status == 200)
        for (const auto& e : nlohmann::json::parse(req.body)) events.push_back(e);
    });
    server.Start();
  }
};

engine::UploadConfig FastUpload(std::string url) {
  engine::UploadConfig c;
  c.url = std::move(url);
  c.batchSize = 2;
  // Far longer than a test should take, so a regular interval cannot hide a flush or a retry that
  // does not happen.
  c.intervalSeconds = 60;  // only flushes and retries send in these tests
  c.retrySeconds = 0.05;
  c.retryMaxSeconds = 0.2;
  c.timeoutSeconds = 5;
  return c;
}

TEST(EventOutbox, UploadsInBatchesMarksOnlyAfter2xxAndRetriesAfterA500) {
  test_support::TempDir dir;
  FlakyCollector collector(1);
  auto box = EventOutbox::Open(EventOutbox::FileIn(dir.path()));
  box->SetIdentity("session", "install");
  box->StartUploader(FastUpload(collector.server.Url("/collect")));
  for (int i = 0; i < 3; ++i) box->Add("metrics", "e" + std::to_string(i), {{"n", i}});
  // Asked for before the commit, so the request has to last until the events are in the file.
  box->Flush();
  ASSERT_TRUE(box->Commit());
  ASSERT_TRUE(WaitFor([&] { return box->CountPending() == 0; }));
  std::lock_guard lock(collector.mutex);
  // 500, then the two batches of a batch size of 2
  EXPECT_EQ(collector.answers, (std::vector<int>{500, 200, 200}));
  ASSERT_EQ(collector.events.size(), 3u);
  const auto& e = collector.events[2];
  EXPECT_EQ(e["service"], "metrics");
  EXPECT_EQ(e["name"], "e2");
  EXPECT_EQ(e["session"], "session");
  EXPECT_EQ(e["install_id"], "install");
  EXPECT_TRUE(e["time"].is_number_integer());
  EXPECT_EQ(e["parameters"], nlohmann::json::parse(R"([{"key":"n","type":"int","value":2}])"));
  for (const auto& ev : box->List()) EXPECT_TRUE(ev.delivered);
}

TEST(EventOutbox, WithoutAnAddressOrWhileTheCollectorFailsEventsStayPending) {
  test_support::TempDir dir;
  FlakyCollector failing(1000);
  for (std::string url : {std::string(), failing.server.Url("/collect")}) {
    auto box = EventOutbox::Open(EventOutbox::FileIn(dir.path()));
    // Both rounds use the same file, and the first leaves its event pending, so the count at the
    // end would otherwise include it.
    box->Clear();
    box->StartUploader(FastUpload(url));
    EXPECT_EQ(box->UploaderRunning(), !url.empty()) << url;  // no address: nothing to send, no worker
    box->Add("social", "app_activation", {});
    box->Flush();
    ASSERT_TRUE(box->Commit());
    if (!url.empty()) {
      ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(failing.mutex);
        return failing.answers.size() >= 3;  // retried
      }));
    }
    // Stopping the worker first means the count below is not taken while a send is still going on.
    box->StopUploader(std::chrono::milliseconds(300));
    EXPECT_EQ(box->CountPending(), 1) << url;
  }
}

// While another connection holds the write lock a commit fails and keeps the frame's events queued;
// the commits after it write them once and go on working.
TEST(EventOutbox, ACommitThatFindsTheDatabaseBusyKeepsTheEventsForTheNextOne) {
  test_support::TempDir dir;
  const auto file = EventOutbox::FileIn(dir.path());
  auto box = EventOutbox::Open(file);
  ASSERT_TRUE(box);
  box->Add("metrics", "before", {});
  ASSERT_TRUE(box->Commit());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  box->Add("metrics", "held", {{"n", 1}});
  EXPECT_FALSE(box->Commit());
  // A second failure must neither drop the held event nor queue it twice, so Queued stays at 1.
  EXPECT_FALSE(box->Commit());
  EXPECT_EQ(box->Queued(), 1);
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_TRUE(box->Commit());
  EXPECT_EQ(box->Queued(), 0);
  box->Add("metrics", "after", {});
  EXPECT_TRUE(box->Commit());
  std::vector<std::string> names;
  for (const auto& e : box->List()) names.push_back(e.name);
  // Each name appears once and in the order of the Add calls, although it took three commits to
  // write "held".
  EXPECT_EQ(names, (std::vector<std::string>{"before", "held", "after"}));
}

}  // namespace
