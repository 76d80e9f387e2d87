#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/scene/World.h"

namespace engine {

// One sound that was started: what the headless game and the tests look at.
struct PlayedSound {
  std::string clip;
  float volume = 1;
  double time = 0;  // game time
  int64_t frame = 0;
  std::string source;  // the name of the playing object, when known
};

// The world's sound effects: one-shot voices mixed into the output on request.
//
// The game plays on the main thread; the window's audio callback pulls samples with Mix from its own
// thread. Plays cross over through a small locked queue of commands (fixed size, no allocation); the
// voices belong to the mixing side. Without an output (the default: no audio device) plays are only
// recorded — silence.
class AudioSystem final : public WorldSystem {
 public:
  static constexpr SystemOrder kOrder = SystemOrder::Audio;
  static constexpr size_t kMaxVoices = 32;      // beyond: the voice that played longest is replaced
  static constexpr size_t kQueueCapacity = 64;  // plays per mix call; beyond: dropped
  static constexpr size_t kRecordCapacity = 1024;

  static AudioSystem& Of(World& world);
  explicit AudioSystem(World& world) : world_(world) {}

  // Master switch: while off nothing plays, nothing is recorded and running voices fall silent.
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_.load(); }
  void SetMasterVolume(float volume) { masterVolume_.store(volume < 0 ? 0 : volume); }
  float MasterVolume() const { return masterVolume_.load(); }

  // Starts a clip once (overlapping plays are allowed). False when nothing starts (switched off, no clip).
  bool PlayOneShot(std::shared_ptr<const AudioClip> clip, float volume = 1.0f, std::string_view source = {});

  // The output device: the window sets it while its audio device runs and Mix is being called.
  void SetOutputActive(bool active) { outputActive_.store(active); }
  bool OutputActive() const { return outputActive_.load(); }

  // Fills out (frames × channels floats, interleaved) with the mix of every voice at the given rate,
  // each sample clamped to -1..1. Thread-safe against the main thread's plays; one mixing thread at a time.
  void Mix(float* out, size_t frames, int channels, int rate);
  // Voices still sounding after the last Mix.
  int ActiveVoices() const { return activeVoices_.load(); }

  // The last kRecordCapacity plays, oldest first, and how many there were in all.
  const std::deque<PlayedSound>& Played() const { return played_; }
  int64_t PlayedCount() const { return playedCount_; }
  void ClearPlayed() {
    played_.clear();
    playedCount_ = 0;
  }

 private:
  struct Command {
    std::shared_ptr<const AudioClip> clip;
    float volume = 1;
  };
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    double position = 0;  // in clip frames
    float volume = 1;
  };

  World& world_;
  std::atomic<bool> enabled_{true};
  std::atomic<float> masterVolume_{1.0f};
  std::atomic<bool> outputActive_{false};
  std::atomic<bool> stopAll_{false};
  std::atomic<int> activeVoices_{0};

  std::mutex queueMutex_;
  std::array<Command, kQueueCapacity> queue_;
  size_t queued_ = 0;

  // mixing side
  std::array<Command, kQueueCapacity> incoming_;
  std::array<Voice, kMaxVoices> voices_;

  std::deque<PlayedSound> played_;
  int64_t playedCount_ = 0;
};

}  // namespace engine
