#pragma once

namespace app {

// Where a process's time goes before the first frame: the instants (CLOCK_MONOTONIC seconds, the clock of
// std::chrono::steady_clock) at which the executable's first static constructor ran and at which main
// began. A parent that knows when it started the process splits the start-up with them: the kernel and
// the dynamic linker up to the first constructor, then the static initialisation up to main.
struct StartupClock {
  static double Now();
  static void MarkFirstConstructor();
  static void MarkMain();
  static double FirstConstructorAt();
  static double MainAt();
};

}  // namespace app
