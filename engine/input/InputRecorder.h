#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <string>

#include "engine/input/InputState.h"

namespace engine {

// What a recording was made of: a fresh world with this seed that loaded this scene.
struct InputRecordingHeader {
  std::string scene;
  uint64_t seed = 1;
};

// Records the input of every frame, so a replay (InputReplay) can play the same session again.
//
// File format (text, one line per entry):
//   line 1, the header, a JSON object:  {"format":"mergecrowd-input","version":1,"scene":"Level1","seed":7}
//   then one line per frame:            <dt> <x> <y> <flags> [s <w> <h>] [r <x> <y> <z>] [g <0|1>]
//                                       [k <erases>] [t <JSON string>]
// dt is the frame's real time in seconds, x y the pointer in pixels. flags are the letters of the
// pointer and keyboard flags that are set: d (went down), h (held), u (went up), e (enter), or "-" for
// none. The screen size (s), rotation rate (r) and gyroscope flag (g) are written on the first frame
// and whenever they change; a replay carries them forward. k and t (erase presses, typed text) appear
// only on frames that have them. Numbers are written in their shortest exact form, so a replay steps
// with exactly the recorded values. Lines that start with '#' are comments.
class InputRecorder {
 public:
  InputRecorder() = default;
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // Starts a recording file (replacing one that exists). False, with a message naming the file, when
  // it cannot be written.
  bool Open(const std::filesystem::path& file, const InputRecordingHeader& header,
            std::string* error = nullptr);
  // Starts a recording on a stream the caller keeps alive (tests, in-memory recordings).
  void Begin(std::ostream& out, const InputRecordingHeader& header);
  bool IsOpen() const { return out_ != nullptr; }

  // Appends one frame: the real frame time the world is about to step with and the input it will see.
  // Call after the input was filled and before World::Step.
  void Record(float frameSeconds, const InputState& input);
  int FrameCount() const { return frames_; }

  // Flushes and ends the recording; true when everything was written.
  bool Close();

 private:
  std::unique_ptr<std::ofstream> file_;
  std::ostream* out_ = nullptr;
  int frames_ = 0;
  Vec2 lastScreen_{0.0f};
  Vec3 lastRotation_{0.0f};
  bool lastGyro_ = false;
};

}  // namespace engine
