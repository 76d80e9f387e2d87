// `mergecrowd play` and `mergecrowd collector` in the headless executable: the window and the local
// collector's HTTP server live in the sibling executable `mergecrowd-window`, so that `sim`, `run`,
// `validate` and `prefs` never load the window, GL and audio libraries, nor the HTTP server and the TLS
// stack behind it. These hand the command over to it, with the same arguments, streams and process.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/Cli.h"
#include "app/PlayCommand.h"

namespace app {

namespace {

int HandOver(const char* command, const std::vector<std::string>& args, std::ostream& out,
             std::ostream& err) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    err << "mergecrowd " << command << ": cannot find the window executable (" << ec.message() << ")\n";
    return 1;
  }
  const std::filesystem::path window = self.parent_path() / "mergecrowd-window";
  std::vector<std::string> argv{window.string(), command};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  cargv.reserve(argv.size() + 1);
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  out.flush();
  err.flush();
  execv(window.c_str(), cargv.data());
  err << "mergecrowd " << command << ": cannot start " << window.string() << " (" << std::strerror(errno)
      << ")\n";
  return 1;
}

}  // namespace

int RunPlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return HandOver("play", args, out, err);
}

int RunCollectorCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return HandOver("collector", args, out, err);
}

}  // namespace app
