#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// Times our step and its twin one after the other in every iteration, so that both see the same
// machine at the same moment. The benchmark's time is ours; the counters give the twin's time
// ("plain_us") and ours over it ("ratio").
template <class Ours, class Plain>
void TimeSideBySide(benchmark::State& state, Ours&& ours, Plain&& plain) {
  using Clock = std::chrono::steady_clock;
  double oursTotal = 0, plainTotal = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ours();
    const auto t1 = Clock::now();
    plain();
    const auto t2 = Clock::now();
    const double a = std::chrono::duration<double>(t1 - t0).count();
    oursTotal += a;
    plainTotal += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(a);
  }
  state.counters["plain_us"] = plainTotal / static_cast<double>(state.iterations()) * 1e6;
  state.counters["ratio"] = plainTotal > 0 ? oursTotal / plainTotal : 0.0;
}
