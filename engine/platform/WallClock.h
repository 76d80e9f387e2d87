#pragma once

#include <chrono>

namespace engine {

// The local wall clock (dates and times of day), as opposed to the world's game time.
class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~WallClock() = default;
  virtual TimePoint Now() const = 0;
  // Milliseconds since 1970-01-01 UTC.
  long long NowMillis() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Now().time_since_epoch()).count();
  }
};

class SystemWallClock : public WallClock {
 public:
  TimePoint Now() const override { return std::chrono::system_clock::now(); }
};

// A clock that moves only when told to (tests, replays).
class ManualWallClock : public WallClock {
 public:
  explicit ManualWallClock(TimePoint start = TimePoint{std::chrono::hours(24 * 365 * 50)}) : now_(start) {}
  TimePoint Now() const override { return now_; }
  void Set(TimePoint t) { now_ = t; }
  void Advance(std::chrono::milliseconds d) { now_ += d; }

 private:
  TimePoint now_;
};

}  // namespace engine
