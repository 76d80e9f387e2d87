/*
 * Turns requests into libcurl transfers and hands their answers back on the thread that pumps.
 * Send wraps a request in a Job and queues it; Run, on the worker, drives the queued jobs together
 * through one multi handle and moves finished ones to the done list, from which Pump calls back.
 * One mutex guards both lists, the pending count and the stop flag, while running transfers belong
 * to the worker alone. PerformBlocking uses the same Transfer without queue or worker.
 */
#include "engine/platform/HttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <mutex>

namespace engine {

namespace {

// libcurl (and the TLS, compression and directory libraries behind it) is loaded on the first request,
// not when the process starts: most runs never speak HTTP, and loading it costs more than a whole level
// of the simulator. Only the functions below are used; names are those of libcurl's API.
struct Curl {
  bool ok = false;
  std::string error;  // why it could not be loaded
  CURLcode (*global_init)(long) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;
  CURLM* (*multi_init)() = nullptr;
  CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
  CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
  CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
  CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*) = nullptr;
  CURLMcode (*multi_wakeup)(CURLM*) = nullptr;

  Curl() {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      error = std::string("libcurl.so.4 could not be loaded: ") + (why ? why : "unknown error");
      return;
    }
    bool all = true;
    // Keeps only the first failure's text: with curl_multi_poll and curl_multi_wakeup both absent,
    // error names curl_multi_poll. One gap makes all false, which stops global_init from being
    // called below.
    auto bind = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (!fn && all) error = std::string("libcurl.so.4 has no ") + name;
      all = all && fn;
    };
    bind(global_init, "curl_global_init");
    bind(easy_init, "curl_easy_init");
    bind(easy_setopt, "curl_easy_setopt");
    bind(easy_getinfo, "curl_easy_getinfo");
    bind(easy_perform, "curl_easy_perform");
    bind(easy_cleanup, "curl_easy_cleanup");
    bind(easy_strerror, "curl_easy_strerror");
    bind(slist_append, "curl_slist_append");
    bind(slist_free_all, "curl_slist_free_all");
    bind(multi_init, "curl_multi_init");
    bind(multi_cleanup, "curl_multi_cleanup");
    bind(multi_add_handle, "curl_multi_add_handle");
    bind(multi_remove_handle, "curl_multi_remove_handle");
    bind(multi_perform, "curl_multi_perform");
    bind(multi_info_read, "curl_multi_info_read");
    bind(multi_poll, "curl_multi_poll");
    bind(multi_wakeup, "curl_multi_wakeup");
    // the library stays loaded until the process ends: its own exit handlers may still run
    ok = all && global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (all && !ok) error = "libcurl could not be initialised";
  }
};

// Loads libcurl once, on first use, from any thread.
const Curl& TheCurl() {
  static const Curl curl;
  return curl;
}

// libcurl may call this many times for one body. Returning fewer bytes than were offered would
// make it abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// A transfer in the making: the easy handle with everything it points to.
struct Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  HttpRequest request;
  HttpResponse response;

  const Curl& c = TheCurl();

  // On failure easy stays null and response already holds the error; Send and PerformBlocking test
  // easy to see whether there is anything to perform.
  explicit Transfer(HttpRequest r) : request(std::move(r)) {
    if (!c.ok) {
      response.networkError = true;
      response.error = c.error;
      return;
    }
    easy = c.easy_init();
    if (!easy) {
      response.networkError = true;
      response.error = "no HTTP handle";
      return;
    }
    c.easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    c.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    c.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    c.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // libcurl takes a total time-out of 0 as no limit, hence the minimum of 1: 0.0004 seconds
    // would truncate to 0 ms, while 10 seconds gives 10000.
    const long ms = std::max(1L, static_cast<long>(request.timeoutSeconds * 1000.0));
    c.easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms);
    c.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ms);
    c.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
    c.easy_setopt(easy, CURLOPT_WRITEDATA, &response.body);
    if (request.method == "HEAD") {
      c.easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST") {
      c.easy_setopt(easy, CURLOPT_POST, 1L);
      // libcurl does not copy this body, so request must outlive the transfer. The explicit size
      // lets the body contain zero bytes.
      c.easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
      c.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else if (request.method != "GET") {
      // Setting POSTFIELDS alone would make this a POST; the custom name keeps the verb, so a PUT
      // with a body goes out as PUT.
      c.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      if (!request.body.empty()) {
        c.easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
        c.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      }
    }
    for (const auto& [name, value] : request.headers)
      headers = c.slist_append(headers, (name + ": " + value).c_str());
    if (headers) c.easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  }
  ~Transfer() {
    // The handle refers to the header list, so it goes first.
    if (easy) c.easy_cleanup(easy);
    if (headers) c.slist_free_all(headers);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Without an option to follow redirects, a 301 is the final answer: it sets no error flag, yet
  // Ok() is false. A 404 sets protocolError and the text "HTTP status 404".
  void Finish(CURLcode code) {
    if (code == CURLE_OK) {
      c.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
      response.protocolError = response.status >= 400;
      if (response.protocolError) response.error = "HTTP status " + std::to_string(response.status);
      return;
    }
    response.error = c.easy_strerror(code);
    // Codes for a broken or empty reply count as protocol errors, the rest as network errors; a
    // time-out sets both networkError and timedOut.
    switch (code) {
      case CURLE_WEIRD_SERVER_REPLY:
      case CURLE_GOT_NOTHING:
      case CURLE_HTTP2:
      case CURLE_HTTP2_STREAM:
      case CURLE_HTTP_RETURNED_ERROR:
        response.protocolError = true;
        break;
      default:
        response.networkError = true;
        response.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        break;
    }
  }
};

}  // namespace

struct CurlHttpClient::Job {
  Transfer transfer;
  Callback callback;
  Job(HttpRequest r, Callback cb) : transfer(std::move(r)), callback(std::move(cb)) {}
};

void HttpClient::Head(const std::string& url, int timeoutSeconds, Callback callback) {
  HttpRequest request;
  request.method = "HEAD";
  request.url = url;
  request.timeoutSeconds = std::max(1, timeoutSeconds);
  Send(std::move(request), std::move(callback));
}

HttpResponse HttpClient::PerformBlocking(const HttpRequest& request) {
  Transfer t(request);
  if (!t.easy) return t.response;
  t.Finish(t.c.easy_perform(t.easy));
  return t.response;
}

CurlHttpClient::CurlHttpClient() = default;

// The order matters: the flag is set before the wake-up so that the woken worker sees it, and the
// multi handle is freed only after the join, when Run no longer uses it.
CurlHttpClient::~CurlHttpClient() {
  if (!multi_) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  const Curl& c = TheCurl();
  c.multi_wakeup(static_cast<CURLM*>(multi_));
  worker_.join();
  c.multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlHttpClient::Send(HttpRequest request, Callback callback) {
  auto job = std::make_unique<Job>(std::move(request), std::move(callback));
  {
    std::lock_guard lock(mutex_);
    ++pending_;
    // A request that could not be set up still goes through the done list, so its callback runs in
    // Pump and not inside Send.
    if (!job->transfer.easy) {
      done_.push_back(std::move(job));
      return;
    }
    // the worker starts with the first request that can be sent
    if (!multi_) {
      multi_ = job->transfer.c.multi_init();
      if (!multi_) {
        job->transfer.response.networkError = true;
        job->transfer.response.error = "no HTTP handle";
        done_.push_back(std::move(job));
        return;
      }
      worker_ = std::thread([this] { Run(); });
    }
    queued_.push_back(std::move(job));
  }
  // Ends the worker's poll, so the new job need not wait out the remaining 500 ms.
  TheCurl().multi_wakeup(static_cast<CURLM*>(multi_));
}

void CurlHttpClient::Pump() {
  std::vector<std::unique_ptr<Job>> done;
  {
    std::lock_guard lock(mutex_);
    // Taking the list in one swap lets the callbacks run without the lock; a callback may
    // therefore call Send or Pending, which lock the same non-recursive mutex. Requests sent from
    // a callback wait for a later Pump.
    done.swap(done_);
    pending_ -= static_cast<int>(done.size());
  }
  for (auto& job : done)
    if (job->callback) job->callback(job->transfer.response);
}

int CurlHttpClient::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

void CurlHttpClient::Run() {
  const Curl& c = TheCurl();
  CURLM* multi;
  {
    std::lock_guard lock(mutex_);
    multi = static_cast<CURLM*>(multi_);
  }
  std::vector<std::unique_ptr<Job>> running;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
      for (auto& job : queued_) {
        // The job's address is stored in its handle to find the job again on completion. It stays
        // valid when the unique_ptr moves between lists.
        c.easy_setopt(job->transfer.easy, CURLOPT_PRIVATE, job.get());
        c.multi_add_handle(multi, job->transfer.easy);
        running.push_back(std::move(job));
      }
      queued_.clear();
    }
    int active = 0;
    c.multi_perform(multi, &active);
    int left = 0;
    while (CURLMsg* msg = c.multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Job* raw = nullptr;
      c.easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
      // The message does not survive multi_remove_handle, so the result is copied first.
      const CURLcode code = msg->data.result;
      c.multi_remove_handle(multi, msg->easy_handle);
      auto it = std::find_if(running.begin(), running.end(), [&](auto& j) { return j.get() == raw; });
      if (it == running.end()) continue;
      (*it)->transfer.Finish(code);
      std::lock_guard lock(mutex_);
      done_.push_back(std::move(*it));
      running.erase(it);
    }
    // An idle worker sleeps here. A wake-up sent while it is busy is not lost: the next poll
    // returns at once.
    c.multi_poll(multi, nullptr, 0, 500, nullptr);
  }
  // Unfinished handles must leave the multi handle before their jobs are destroyed on return from
  // Run.
  for (auto& job : running) c.multi_remove_handle(multi, job->transfer.easy);
}

}  // namespace engine
