/*
 * Registers the sound component's type and adds sounds to the asset validator, whose check loads
 * the named clip and collects the errors.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundPlayer.h"
#include "engine/scene/AssetValidator.h"
#include "engine/scene/EngineTypes.h"
#include "engine/scene/Type.h"
#include "engine/scene/World.h"

namespace engine {

void RegisterAudioTypes() {
  TypeRegistry::Get().Register<SoundPlayer>("SoundPlayer");
  AssetValidator::AddKind(
      AudioClip::kFolder,
      [](World& world, const std::string& name, std::vector<DataError>& errors) {
        world.GetAssets().Get<AudioClip>(name, &errors);
      },
      AudioClip::kExtension);
}

}  // namespace engine
