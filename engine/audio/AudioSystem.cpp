/*
 * Carries one-shot sounds from the game to the audio output. PlayOneShot records a play and, while
 * an output is active, queues it; Mix takes the queue over, gives each entry a voice and adds the
 * voices up at the output's rate. The queue is shared under queueMutex_, while the switches are
 * atomics. Voices are touched only in Mix, so SetEnabled asks for their end through stopAll_.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioSystem& AudioSystem::Of(World& world) {
  if (auto* s = world.GetSystem<AudioSystem>()) return *s;
  return world.AddSystem<AudioSystem>(world);
}

void AudioSystem::SetEnabled(bool enabled) {
  enabled_.store(enabled);
  if (!enabled) {
    stopAll_.store(true);
    std::lock_guard lock(queueMutex_);
    for (size_t i = 0; i < queued_; ++i) queue_[i].clip.reset();
    queued_ = 0;
  }
}

bool AudioSystem::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volume, std::string_view source) {
  if (!enabled_.load() || !clip) return false;
  // Drops the oldest record when full; playedCount_ still counts it.
  if (played_.size() >= kRecordCapacity) played_.pop_front();
  played_.push_back(
      {clip->name, volume, world_.GetTime().time, world_.GetTime().frameCount, std::string(source)});
  ++playedCount_;
  if (outputActive_.load() && clip->Frames() > 0 && volume > 0) {
    clip->Samples();  // a file's samples are converted here, not on the output's thread
    std::lock_guard lock(queueMutex_);
    // A full queue drops the sound silently: it stays recorded and the call still returns true.
    if (queued_ < queue_.size()) queue_[queued_++] = {std::move(clip), volume};
  }
  return true;
}

void AudioSystem::Mix(float* out, size_t frames, int channels, int rate) {
  if (!out || channels <= 0) return;
  std::fill(out, out + frames * static_cast<size_t>(channels), 0.0f);

  size_t incoming = 0;
  {
    std::lock_guard lock(queueMutex_);
    // Only moved out under the lock, so the game's thread does not wait for the mixing.
    for (size_t i = 0; i < queued_; ++i) incoming_[i] = std::move(queue_[i]);
    incoming = queued_;
    queued_ = 0;
  }
  // Done before the new plays get their voices, so a sound queued after switching off and on again
  // survives.
  if (stopAll_.exchange(false))
    for (Voice& v : voices_) v.clip.reset();
  for (size_t i = 0; i < incoming; ++i) {
    // a free voice, else the one that has played longest
    Voice* slot = nullptr;
    for (Voice& v : voices_)
      if (!v.clip) {
        slot = &v;
        break;
      }
    if (!slot)
      slot = &*std::max_element(voices_.begin(), voices_.end(), [](const Voice& a, const Voice& b) {
        // Compares seconds, not frames: 30000 frames at 22050 Hz have played longer than 44100 at
        // 44100 Hz. Every voice has a clip here, as no free one was found.
        return a.position / a.clip->sampleRate < b.position / b.clip->sampleRate;
      });
    slot->clip = std::move(incoming_[i].clip);
    slot->position = 0;
    slot->volume = incoming_[i].volume;
  }
  if (!enabled_.load() || rate <= 0) {
    activeVoices_.store(0);
    return;
  }

  const float master = masterVolume_.load();
  int active = 0;
  for (Voice& v : voices_) {
    if (!v.clip) continue;
    const AudioClip& clip = *v.clip;
    const std::vector<float>& samples = clip.Samples();
    const size_t clipFrames = clip.Frames();
    const int cc = clip.channels;
    // Clip frames per output frame: a 22050 Hz clip in a 44100 Hz output moves by 0.5, so every
    // second output frame falls between two clip frames.
    const double step = static_cast<double>(clip.sampleRate) / rate;
    const float gain = v.volume * master;
    float* o = out;
    for (size_t f = 0; f < frames; ++f, o += channels) {
      const size_t i = static_cast<size_t>(v.position);
      if (i >= clipFrames) break;
      // The last frame is blended with itself, which avoids reading past the end.
      const size_t j = i + 1 < clipFrames ? i + 1 : i;
      const float t = static_cast<float>(v.position - static_cast<double>(i));
      const float* a = &samples[i * cc];
      const float* b = &samples[j * cc];
      const auto at = [&](int c) { return a[c] + (b[c] - a[c]) * t; };
      // A mono output gets the average of the clip's channels. Otherwise a mono clip goes to every
      // output channel, and a clip with more channels fills those both have.
      if (channels == 1 && cc > 1) {
        float sum = 0;
        for (int c = 0; c < cc; ++c) sum += at(c);
        o[0] += gain * sum / static_cast<float>(cc);
      } else {
        for (int c = 0; c < channels; ++c) {
          if (cc == 1)
            o[c] += gain * at(0);
          else if (c < cc)
            o[c] += gain * at(c);
        }
      }
      v.position += step;
    }
    if (static_cast<size_t>(v.position) >= clipFrames)
      v.clip.reset();
    else
      ++active;
  }
  for (size_t k = 0; k < frames * static_cast<size_t>(channels); ++k)
    out[k] = std::clamp(out[k], -1.0f, 1.0f);
  activeVoices_.store(active);
}

}  // namespace engine
