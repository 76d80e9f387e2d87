#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/Fields.h"

namespace engine {

// A sound in memory: interleaved float samples in -1..1.
//
// assets/sounds/<name>.wav: RIFF/WAVE with integer PCM of 8, 16, 24 or 32 bits, or 32-bit float, any
// number of channels (1 or 2 in practice) at any rate. A file is checked whole when it is read (a
// damaged one fails there, with its error), but its samples are converted to floats on their first use
// (Samples()): a headless run that never plays a sound never converts one.
struct AudioClip {
  static constexpr const char* kFolder = "sounds";
  static constexpr const char* kExtension = ".wav";

  std::string name;
  int sampleRate = 44100;
  int channels = 1;
  std::vector<float> samples;  // of a clip made in memory: frames × channels, interleaved

  // The samples, frames × channels, interleaved: those of a file converted on the first call (safe
  // from any thread), else `samples`.
  const std::vector<float>& Samples() const;
  size_t Frames() const {
    const size_t count = encoded_ ? encoded_->count : samples.size();
    return channels > 0 ? count / static_cast<size_t>(channels) : 0;
  }
  float Length() const { return sampleRate > 0 ? static_cast<float>(Frames()) / sampleRate : 0.0f; }

  static std::shared_ptr<AudioClip> LoadFile(const std::string& name, const std::filesystem::path& file,
                                             ReadContext& ctx);
  // Parses a WAV file's bytes; null with an error in ctx (which names the file) when they are not one.
  static std::shared_ptr<AudioClip> FromWav(const std::string& name, std::span<const uint8_t> bytes,
                                            ReadContext& ctx);
  // The clip as a 16-bit PCM WAV file.
  std::vector<uint8_t> ToWav16() const;

 private:
  // A file's sample bytes, kept until they are first converted.
  struct Encoded {
    std::vector<uint8_t> bytes;
    size_t offset = 0;  // of the first sample in bytes
    size_t count = 0;   // samples (frames × channels)
    int bits = 16;
    bool isFloat = false;
    std::once_flag converted;
    std::vector<float> samples;
  };
  std::shared_ptr<Encoded> encoded_;
};

}  // namespace engine
