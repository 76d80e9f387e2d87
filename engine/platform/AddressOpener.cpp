/*
 * Checks that an address is a plain web address and only then passes it to a launcher. Open does
 * the checking and calls the virtual Launch; the system version starts a program with the address
 * as its single argument and leaves a detached thread to wait for it.
 */
#include "engine/platform/AddressOpener.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {

namespace {

bool IsUrlChar(unsigned char c) {
  // unreserved, reserved and '%' of a URI; everything else (blanks, quotes, '`', '\\', '|', '<', '>',
  // '{', '}', '^', control characters, non-ASCII) is refused
  if (std::isalnum(c)) return true;
  static const std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=%";
  return allowed.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

bool IsHttpAddress(std::string_view a) {
  std::string_view rest;
  if (a.rfind("https://", 0) == 0)
    rest = a.substr(8);
  else if (a.rfind("http://", 0) == 0)
    rest = a.substr(7);
  else
    return false;
  if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#') return false;  // no host
  for (unsigned char c : a)
    if (!IsUrlChar(c)) return false;
  return true;
}

bool AddressOpener::IsOpenable(std::string_view address) {
  return IsHttpAddress(address);
}

bool AddressOpener::Open(std::string_view address) {
  if (!IsOpenable(address)) {
    Log::Warning("address opener: refused an address that is not a plain http(s) address (" +
                 std::to_string(address.size()) + " characters)");
    return false;
  }
  return Launch(std::string(address));
}

bool SystemAddressOpener::Launch(const std::string& address) {
  std::string program = program_;
  std::string arg = address;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself. Zero means that the program started, not that a
  // page was shown.
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    Log::Warning("address opener: cannot start " + program_ + ": " + std::strerror(rc));
    return false;
  }
  // reap the child without holding up the frame
  std::thread([pid] {
    // Without the wait the ended child would stay a zombie; a wait interrupted by a signal is
    // repeated.
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace engine
