/*
 * Carries the sound switch between the world's AudioSystem and its stored settings. Toggle stores
 * and returns the state read back from the AudioSystem, so both agree with it.
 */
#include "engine/window/SoundSwitch.h"

#include "engine/audio/AudioSystem.h"
#include "engine/platform/StoredSettings.h"
#include "engine/scene/World.h"

namespace engine {

void SoundSwitch::Restore(World& world, const std::string& key) {
  if (!key.empty()) AudioSystem::Of(world).SetEnabled(world.Settings().GetInt(key, 1) != 0);
}

bool SoundSwitch::Toggle(World& world, const std::string& key) {
  AudioSystem& audio = AudioSystem::Of(world);
  audio.SetEnabled(!audio.Enabled());
  if (!key.empty()) world.Settings().SetInt(key, audio.Enabled() ? 1 : 0);
  return audio.Enabled();
}

}  // namespace engine
