#pragma once

#include <string>

namespace engine {

class AudioSystem;

// The sound device: the default output of SDL's audio, fed from the world's AudioSystem mixer on the
// device's own thread. Without a device (no sound card, SDL_AUDIODRIVER=dummy, a failed open) the game
// stays silent and nothing else changes. Close (or destroy) it before the world goes away.
class AudioOutput {
 public:
  explicit AudioOutput(AudioSystem& mixer);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  bool Active() const { return device_ != 0; }
  // "pulseaudio, 48000 Hz, 2 channels" or why there is no sound.
  const std::string& Description() const { return description_; }
  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  void Close();

 private:
  static void Callback(void* self, unsigned char* stream, int bytes);

  AudioSystem& mixer_;
  unsigned device_ = 0;
  int rate_ = 0;
  int channels_ = 0;
  bool started_ = false;
  std::string description_;
};

}  // namespace engine
