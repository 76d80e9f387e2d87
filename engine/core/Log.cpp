/*
 * Sends log lines that reach the minimum level to the installed sink, or to stderr when there is
 * none. One function-local state holds the sink, level and mutex for the whole process. LogCapture
 * swaps its own sink into that state and puts the old one back on destruction.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

namespace {
struct LogState {
  std::mutex writing;  // lines come from worker threads too (the profile's stores open on threads)
  Log::Sink sink;
  LogLevel minLevel = LogLevel::Info;
};
LogState& State() {
  static LogState state;
  return state;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "DEBUG";
    case LogLevel::Info:
      return "INFO";
    case LogLevel::Warning:
      return "WARNING";
    case LogLevel::Error:
      return "ERROR";
  }
  return "INFO";
}

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  if (level < s.minLevel) return;
  // The lock stays held while the sink runs and is not recursive, so a sink must not log through
  // Write.
  std::lock_guard lock(s.writing);
  if (s.sink) {
    s.sink(level, message);
    return;
  }
  // The explicit length is needed because a string_view need not end in a null character.
  std::fprintf(stderr, "%s %.*s\n", LogLevelName(level), static_cast<int>(message.size()), message.data());
}

Log::Sink Log::SetSink(Sink sink) {
  Sink previous = std::move(State().sink);
  State().sink = std::move(sink);
  return previous;
}

void Log::SetMinLevel(LogLevel level) {
  State().minLevel = level;
}
LogLevel Log::MinLevel() {
  return State().minLevel;
}

LogCapture::LogCapture(bool alsoForward) : previousLevel_(Log::MinLevel()), forward_(alsoForward) {
  Log::SetMinLevel(LogLevel::Debug);
  // The sink holds this, so nested captures must end in reverse order. Forwarding calls the
  // previous sink directly because Write would lock again.
  previous_ = Log::SetSink([this](LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
    if (forward_ && previous_) previous_(level, text);
  });
}

LogCapture::~LogCapture() {
  Log::SetSink(std::move(previous_));
  Log::SetMinLevel(previousLevel_);
}

bool LogCapture::Contains(std::string_view fragment) const {
  return Count(fragment) > 0;
}

int LogCapture::Count(std::string_view fragment) const {
  int n = 0;
  for (const Line& l : lines_)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace engine
