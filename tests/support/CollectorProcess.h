/*
 * Runs the collector in a forked child and blocks until its first output line, so url is set from
 * that line before the constructor returns. Stop ends the child and reaps it.
 */
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/TestPaths.h"

namespace test_support {

// `mergecrowd collector` in a child process; the address is read from its first line.
struct CollectorProcess {
  pid_t pid = -1;
  std::string url;
  explicit CollectorProcess(const std::string& outFile) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      execl(MC_BINARY, MC_BINARY, "collector", "--port", "0", "--out", outFile.c_str(),
            static_cast<char*>(nullptr));
      // Reached only when execl fails; _exit skips the exit handlers inherited from the test
      // process.
      _exit(127);
    }
    // While this end stayed open, read would never see the child's end of output.
    close(fds[1]);
    std::string line;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(fds[0]);
    const auto at = line.find("http://");
    if (at != std::string::npos) url = line.substr(at);
  }
  int Stop() {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

}  // namespace test_support
