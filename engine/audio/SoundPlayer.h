#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"

namespace engine {

// Plays sound effects of its object as one-shots through the world's AudioSystem. A muted, disabled or
// inactive player plays nothing.
// Data: {"type": "SoundPlayer", "clip": "Merge", "volume": 0.8, "mute": false, "playOnAwake": false}
class SoundPlayer : public Behaviour {
 public:
  AssetRef<AudioClip> clip;
  float volume = 1.0f;
  bool mute = false;
  bool playOnAwake = false;

  template <class F>
  static void Describe(F& f) {
    f.Field("clip", &SoundPlayer::clip);
    f.Field("volume", &SoundPlayer::volume);
    f.Field("mute", &SoundPlayer::mute);
    f.Field("playOnAwake", &SoundPlayer::playOnAwake);
  }

  // The default clip once.
  void Play() { PlayOneShot(clip.asset, 1.0f); }
  // A clip once at volume × volumeScale; overlapping plays are allowed. False when nothing plays.
  bool PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);
  bool PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale = 1.0f) {
    return PlayOneShot(oneShot.asset, volumeScale);
  }

  void OnEnable() override;
};

}  // namespace engine
