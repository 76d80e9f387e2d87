#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequest {
  std::string method = "GET";  // GET, HEAD, POST, ...
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  double timeoutSeconds = 10;  // the whole request, connection included
};

struct HttpResponse {
  bool networkError = false;   // no answer: unknown host, refused, reset, timed out, bad address
  bool protocolError = false;  // an answer that is an error: a status of 400 or more, or a broken reply
  bool timedOut = false;
  long status = 0;  // 0 without an answer
  std::string body;
  std::string error;  // what went wrong, for a log line
  bool Ok() const { return !networkError && !protocolError && status >= 200 && status < 300; }
};

// Sends HTTP requests off the main thread. Answers (and time-outs) are handed to their callbacks only
// inside Pump, which the world calls on the main thread early in every frame.
class HttpClient {
 public:
  using Callback = std::function<void(const HttpResponse&)>;
  virtual ~HttpClient() = default;
  virtual void Send(HttpRequest request, Callback callback) = 0;
  // Calls the callbacks of every request that has finished since the last call.
  virtual void Pump() = 0;
  // Requests still waiting for their callbacks.
  virtual int Pending() const = 0;

  // The reachability probe: a HEAD request with a time-out in whole seconds (at least 1). The callback
  // gets the answer; reachable means no network error, no protocol error and status 200.
  void Head(const std::string& url, int timeoutSeconds, Callback callback);
  static bool Reachable(const HttpResponse& r) {
    return !r.networkError && !r.protocolError && r.status == 200;
  }

  // Performs one request on the calling thread (for worker threads of the engine's own).
  static HttpResponse PerformBlocking(const HttpRequest& request);
};

// The client on libcurl: one worker thread drives every transfer at once.
// Requests through libcurl on one worker thread. libcurl is loaded on the first request (a process that
// sends none never loads it) and the worker starts then; without libcurl every request fails with a
// network error that says so.
class CurlHttpClient : public HttpClient {
 public:
  CurlHttpClient();
  ~CurlHttpClient() override;  // abandons unfinished requests without calling back
  void Send(HttpRequest request, Callback callback) override;
  void Pump() override;
  int Pending() const override;

 private:
  struct Job;
  void Run();

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Job>> queued_;
  std::vector<std::unique_ptr<Job>> done_;
  int pending_ = 0;
  bool stop_ = false;
  void* multi_ = nullptr;
  std::thread worker_;
};

}  // namespace engine
