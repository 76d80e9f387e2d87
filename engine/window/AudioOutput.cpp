/*
 * Opens the default SDL audio device and lets its callback pull samples from the mixer. The
 * constructor records what the device really gave before it starts playback, and Close undoes each
 * step that succeeded.
 */
#include "engine/window/AudioOutput.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstring>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace engine {

AudioOutput::AudioOutput(AudioSystem& mixer) : mixer_(mixer) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    description_ = std::string("no sound: ") + SDL_GetError();
    Log::Info("audio: " + description_);
    return;
  }
  // Kept apart from device_ because a failed open leaves the subsystem running, and Close must
  // still quit it.
  started_ = true;
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &AudioOutput::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Only rate and channel count may differ from the request; SDL converts the sample format, so
  // Callback can count on floats.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device_ == 0) {
    description_ = std::string("no sound: ") + SDL_GetError();
    Log::Info("audio: " + description_);
    return;
  }
  rate_ = have.freq;
  channels_ = have.channels;
  const char* driver = SDL_GetCurrentAudioDriver();
  description_ = std::string(driver ? driver : "audio") + ", " + std::to_string(rate_) + " Hz, " +
                 std::to_string(channels_) + (channels_ == 1 ? " channel" : " channels");
  mixer_.SetOutputActive(true);
  // A device opens paused, so the callback first runs here, after rate_ and channels_ are set.
  SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
  Close();
}

void AudioOutput::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
    mixer_.SetOutputActive(false);
  }
  if (started_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    started_ = false;
  }
}

void AudioOutput::Callback(void* self, unsigned char* stream, int bytes) {
  auto* out = static_cast<AudioOutput*>(self);
  const int channels = out->channels_ > 0 ? out->channels_ : 1;
  // A frame is one float per channel: 8192 bytes in stereo are 1024 frames.
  const size_t frames = static_cast<size_t>(bytes) / (sizeof(float) * static_cast<size_t>(channels));
  std::memset(stream, 0, static_cast<size_t>(bytes));
  out->mixer_.Mix(reinterpret_cast<float*>(stream), frames, channels, out->rate_);
}

}  // namespace engine
