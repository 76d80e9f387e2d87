/*
 * Checks the HTTP client against a local server and against addresses that cannot be fetched. Head
 * works in the background and hands its answer to the callback only from Pump, so these tests keep
 * pumping until the answer is there, while PerformBlocking returns the answer directly.
 */
#include "engine/platform/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "support/LocalHttpServer.h"

using engine::CurlHttpClient;
using engine::HttpClient;
using engine::HttpResponse;
using test_support::LocalHttpServer;
using test_support::WaitFor;

namespace {

struct ProbeCase {
  const char* path;
  bool networkError;
  bool protocolError;
  long status;
  bool timedOut;
  bool reachable;
};

class HttpProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(HttpProbe, ReportsNetworkErrorProtocolErrorAndStatusOnTheMainThread) {
  const ProbeCase c = GetParam();
  // Declared before the server, so it outlives the handler that reads it.
  std::atomic<bool> release{false};
  LocalHttpServer server;
  server.server().Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
  server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  server.server().Get("/never", [&](const httplib::Request&, httplib::Response& res) {
    WaitFor([&] { return release.load(); });  // answers only after the test is over
    res.status = 200;
  });
  server.Start();

  CurlHttpClient client;
  std::optional<HttpResponse> got;
  std::thread::id calledOn;
  // The timeout of 1 second is what ends the request to /never.
  client.Head(server.Url(c.path), 1, [&](const HttpResponse& r) {
    got = r;
    calledOn = std::this_thread::get_id();
  });
  // the answer waits for the pump: it never arrives on the worker thread
  ASSERT_TRUE(WaitFor([&] {
    // Pumping inside the wait makes the callback run on the test's own thread, which the
    // comparison of thread ids below confirms.
    client.Pump();
    return got.has_value();
  }));
  // Lets the handler of /never finish, so that it does not hold up the server's shutdown.
  release = true;
  EXPECT_EQ(calledOn, std::this_thread::get_id());
  EXPECT_EQ(got->networkError, c.networkError);
  EXPECT_EQ(got->protocolError, c.protocolError);
  EXPECT_EQ(got->status, c.status);
  EXPECT_EQ(got->timedOut, c.timedOut);
  EXPECT_EQ(HttpClient::Reachable(*got), c.reachable);
  EXPECT_EQ(client.Pending(), 0);
}

// A 404 is an answer, so it keeps its status and counts as a protocol error. A timeout brings no
// answer, so it is a network error with status 0. Neither counts as reachable.
INSTANTIATE_TEST_SUITE_P(Answers, HttpProbe,
                         ::testing::Values(ProbeCase{"/ok", false, false, 200, false, true},
                                           ProbeCase{"/missing", false, true, 404, false, false},
                                           ProbeCase{"/never", true, false, 0, true, false}));

TEST(HttpClient, NothingListeningIsANetworkErrorAndOtherSchemesAreRefused) {
  CurlHttpClient client;
  std::vector<HttpResponse> got;
  client.Head("http://127.0.0.1:1/", 1, [&](const HttpResponse& r) { got.push_back(r); });
  client.Head("file:///etc/passwd", 1, [&](const HttpResponse& r) { got.push_back(r); });
  // The two answers may come in either order, so the test waits for the number. The refused scheme
  // also has to answer through the callback rather than vanish, or a caller would wait forever.
  ASSERT_TRUE(WaitFor([&] {
    client.Pump();
    return got.size() == 2;
  }));
  for (const auto& r : got) {
    EXPECT_TRUE(r.networkError) << r.error;
    EXPECT_FALSE(HttpClient::Reachable(r));
  }
}

TEST(HttpClient, PostsABodyAndReadsTheAnswer) {
  LocalHttpServer server;
  std::string seen;
  server.server().Post("/echo", [&](const httplib::Request& req, httplib::Response& res) {
    seen = req.body;
    res.set_content("got " + req.body, "text/plain");
  });
  server.Start();
  engine::HttpRequest request;
  request.method = "POST";
  request.url = server.Url("/echo");
  request.body = "[1,2]";
  // The handler writes seen before it answers, so the value is complete once this call returns.
  const HttpResponse r = HttpClient::PerformBlocking(request);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(seen, "[1,2]");
  EXPECT_EQ(r.body, "got [1,2]");
}

}  // namespace
