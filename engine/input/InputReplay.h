#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/input/InputRecorder.h"
#include "engine/input/InputState.h"

namespace engine {

class World;

// Plays a recording made by InputRecorder: frame by frame it fills the input state and gives the frame
// time to step with. The whole file is read and checked when it is opened, so a bad file is reported
// before anything plays.
//
//   InputReplay replay;
//   if (!replay.Open(path, &error)) { ...error names the file and line... }
//   World world({assets, replay.Header().seed});  ...load replay.Header().scene...
//   float dt;
//   while (replay.Next(world, dt)) world.Step(dt);
class InputReplay {
 public:
  // Reads a recording file. False, with "file:line: what is wrong" in error, when it cannot be read.
  bool Open(const std::filesystem::path& file, std::string* error = nullptr);
  // Reads a recording from a stream; sourceName stands for the file in messages.
  bool Read(std::istream& in, const std::string& sourceName, std::string* error = nullptr);

  const InputRecordingHeader& Header() const { return header_; }
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  // Frames played so far.
  int Position() const { return position_; }
  bool AtEnd() const { return position_ >= FrameCount(); }
  void Rewind() { position_ = 0; }

  // Sets the input of the next frame and its frame time; false once every frame has been played.
  bool Next(InputState& input, float& frameSeconds);
  bool Next(World& world, float& frameSeconds);

 private:
  struct Frame {
    float dt = 0.0f;
    Vec2 pointer{0.0f};
    bool down = false, held = false, up = false, submit = false;
    Vec2 screen{720.0f, 1280.0f};
    Vec3 rotation{0.0f};
    bool gyro = false;
    int backspaces = 0;
    std::string text;
  };
  bool ParseFrame(const std::string& line, Frame& frame, std::string& why) const;

  InputRecordingHeader header_;
  std::vector<Frame> frames_;
  int position_ = 0;
};

}  // namespace engine
