/*
 * Keeps two start-up instants in one shared record. The first call of each mark wins, since 0
 * means not yet marked, and a reader gets 0 until then.
 */
#include "app/StartupClock.h"

#include <time.h>

namespace app {

namespace {
// Written once each, at start-up, before any thread exists.
struct Marks {
  double firstConstructor = 0;
  double main = 0;
};
Marks& TheMarks() {
  // Constant-initialised, so a mark made from a static constructor cannot be overwritten by a
  // later initialiser.
  static constinit Marks marks;
  return marks;
}
}  // namespace

double StartupClock::Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void StartupClock::MarkFirstConstructor() {
  if (TheMarks().firstConstructor == 0) TheMarks().firstConstructor = Now();
}
void StartupClock::MarkMain() {
  if (TheMarks().main == 0) TheMarks().main = Now();
}
double StartupClock::FirstConstructorAt() {
  return TheMarks().firstConstructor;
}
double StartupClock::MainAt() {
  return TheMarks().main;
}

}  // namespace app
