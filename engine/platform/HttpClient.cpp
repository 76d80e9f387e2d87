#include "engine/platform/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace engine {

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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

  explicit Transfer(HttpRequest r) : request(std::move(r)) {
    easy = curl_easy_init();
    if (!easy) return;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    const long ms = std::max(1L, static_cast<long>(request.timeoutSeconds * 1000.0));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ms);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &response.body);
    if (request.method == "HEAD") {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST") {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else if (request.method != "GET") {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      if (!request.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      }
    }
    for (const auto& [name, value] : request.headers)
      headers = curl_slist_append(headers, (name + ": " + value).c_str());
    if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  }
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  void Finish(CURLcode code) {
    if (code == CURLE_OK) {
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
      response.protocolError = response.status >= 400;
      if (response.protocolError) response.error = "HTTP status " + std::to_string(response.status);
      return;
    }
    response.error = curl_easy_strerror(code);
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
  GlobalInit();
  Transfer t(request);
  if (!t.easy) {
    t.response.networkError = true;
    t.response.error = "no HTTP handle";
    return t.response;
  }
  t.Finish(curl_easy_perform(t.easy));
  return t.response;
}

CurlHttpClient::CurlHttpClient() {
  GlobalInit();
  multi_ = curl_multi_init();
  worker_ = std::thread([this] { Run(); });
}

CurlHttpClient::~CurlHttpClient() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
  worker_.join();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlHttpClient::Send(HttpRequest request, Callback callback) {
  auto job = std::make_unique<Job>(std::move(request), std::move(callback));
  {
    std::lock_guard lock(mutex_);
    ++pending_;
    if (!job->transfer.easy) {
      job->transfer.response.networkError = true;
      job->transfer.response.error = "no HTTP handle";
      done_.push_back(std::move(job));
      return;
    }
    queued_.push_back(std::move(job));
  }
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void CurlHttpClient::Pump() {
  std::vector<std::unique_ptr<Job>> done;
  {
    std::lock_guard lock(mutex_);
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
  CURLM* multi = static_cast<CURLM*>(multi_);
  std::vector<std::unique_ptr<Job>> running;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
      for (auto& job : queued_) {
        curl_easy_setopt(job->transfer.easy, CURLOPT_PRIVATE, job.get());
        curl_multi_add_handle(multi, job->transfer.easy);
        running.push_back(std::move(job));
      }
      queued_.clear();
    }
    int active = 0;
    curl_multi_perform(multi, &active);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Job* raw = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
      const CURLcode code = msg->data.result;
      curl_multi_remove_handle(multi, msg->easy_handle);
      auto it = std::find_if(running.begin(), running.end(), [&](auto& j) { return j.get() == raw; });
      if (it == running.end()) continue;
      (*it)->transfer.Finish(code);
      std::lock_guard lock(mutex_);
      done_.push_back(std::move(*it));
      running.erase(it);
    }
    curl_multi_poll(multi, nullptr, 0, 500, nullptr);
  }
  for (auto& job : running) curl_multi_remove_handle(multi, job->transfer.easy);
}

}  // namespace engine
