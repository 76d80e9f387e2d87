#pragma once

#include <climits>

// Sums and products of the game's counters (gold, levels, prices) that stop at the ends of the int
// range instead of wrapping: stored values may be as large as an int holds.
namespace saturating {

inline int Add(int a, int b) {
  int r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT_MAX : INT_MIN;
  return r;
}

inline int Mul(int a, int b) {
  int r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return (a < 0) == (b < 0) ? INT_MAX : INT_MIN;
  return r;
}

// A price or reward: base + step * level, with a damaged (negative) level read as 0.
inline int Linear(int base, int step, int level) {
  return Add(base, Mul(step, level < 0 ? 0 : level));
}

}  // namespace saturating
