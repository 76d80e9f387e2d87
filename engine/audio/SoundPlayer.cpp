/*
 * Passes an object's sounds to its world's AudioSystem, scaled by the component's volume; a muted
 * or inactive player returns false before anything is recorded.
 */
#include "engine/audio/SoundPlayer.h"

#include "engine/audio/AudioSystem.h"
#include "engine/scene/GameObject.h"

namespace engine {

bool SoundPlayer::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (mute || !oneShot || !IsActiveAndEnabled()) return false;
  return AudioSystem::Of(GetWorld())
      .PlayOneShot(std::move(oneShot), volume * volumeScale, GetGameObject().Name());
}

void SoundPlayer::OnEnable() {
  if (playOnAwake) Play();
}

}  // namespace engine
