/*
 * Runs a small HTTP server that writes posted JSON events to a stream, one per line. The options
 * are checked and the output is opened before the port is bound; the address is printed once the
 * port is known, and then the call blocks until a signal stops the server. Request handlers share
 * the output stream under a mutex.
 */
#include <httplib.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <mutex>
#include <ostream>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "app/Options.h"

namespace app {

namespace {

const char* const kCollectorUsage =
    "usage: mergecrowd collector --port N [--host ADDRESS] [--out FILE]\n"
    "\n"
    "A local collector for the game's event uploads: accepts a POST at any path whose body is a JSON\n"
    "array of events (or one event object), answers 200 and writes every event as one JSON line to\n"
    "FILE (default: standard output). Prints the address it listens on. Port 0 picks a free port.\n"
    "  --host ADDRESS  the address to listen on (default 127.0.0.1)\n";

// A signal handler receives only the signal number, so it reaches the server through this pointer.
// It is null except around listen_after_bind().
httplib::Server* g_server = nullptr;

void StopOnSignal(int) {
  if (g_server) g_server->stop();
}

}  // namespace

int RunCollectorCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto parsed = ParseOptions(args, {{"--port"}, {"--host"}, {"--out"}}, error);
  if (parsed && parsed->help) {
    out << kCollectorUsage;
    return 0;
  }
  if (parsed && !parsed->words.empty()) error = "unexpected argument '" + parsed->words[0] + "'";
  const auto portText = parsed ? parsed->Value("--port") : std::nullopt;
  const std::string host = parsed ? parsed->Value("--host").value_or("127.0.0.1") : "";
  const auto outFile = parsed ? parsed->Value("--out") : std::nullopt;
  uint64_t port = 0;
  // Runs only while there is no earlier error, so the first problem found is the one reported.
  if (error.empty() && (!portText || !ParseWholeNumber(*portText, 0, 65535, port)))
    error = "expected --port N (0 to 65535)";
  if (!error.empty()) {
    err << "collector: " << error << "\n" << kCollectorUsage;
    return 2;
  }
  std::ofstream file;
  if (outFile) {
    // Append mode: a restarted collector adds to the lines already in the file.
    file.open(*outFile, std::ios::app);
    if (!file) {
      err << "collector: cannot write " << *outFile << "\n";
      return 1;
    }
  }
  std::ostream& sink = outFile ? static_cast<std::ostream&>(file) : out;
  std::mutex sinkMutex;
  long long received = 0;

  httplib::Server server;
  server.Post(R"(.*)", [&](const httplib::Request& req, httplib::Response& res) {
    // The last argument turns exceptions off: malformed JSON comes back as a discarded value and
    // is answered with 400 below.
    const auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !(body.is_array() || body.is_object())) {
      res.status = 400;
      res.set_content("expected a JSON array of events\n", "text/plain");
      return;
    }
    // The server handles requests on several threads. Holding the lock for the whole body keeps
    // the events of one request together.
    std::lock_guard lock(sinkMutex);
    auto write = [&](const nlohmann::json& e) {
      sink << e.dump() << "\n";
      ++received;
    };
    if (body.is_array())
      for (const auto& e : body) write(e);
    else
      write(body);
    sink.flush();
    res.status = 200;
    // An array of three events answers {"accepted":3}, an empty one 0, a single object 1.
    res.set_content("{\"accepted\":" + std::to_string(body.is_array() ? body.size() : 1) + "}",
                    "application/json");
  });
  int bound = static_cast<int>(port);
  if (bound == 0) {
    bound = server.bind_to_any_port(host);
  } else if (!server.bind_to_port(host, bound)) {
    bound = -1;
  }
  if (bound <= 0) {
    err << "collector: cannot listen on " << host << ":" << static_cast<int>(port) << "\n";
    return 1;
  }
  // the address goes to stdout (or stderr when the events do) so that a script can read it
  std::ostream& banner = outFile ? out : err;
  banner << "listening on http://" << host << ":" << bound << "/" << std::endl;
  // Set before the handlers are installed, and cleared after listening because the server is a
  // local of this function.
  g_server = &server;
  std::signal(SIGINT, StopOnSignal);
  std::signal(SIGTERM, StopOnSignal);
  server.listen_after_bind();
  g_server = nullptr;
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  return 0;
}

}  // namespace app
