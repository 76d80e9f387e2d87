#pragma once

#include <vector>
#include "engine/core/ClassState.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundPlayer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "game/core/SoundType.h"

namespace Pelmora {

// Plays the game's sound effects by kind as overlapping one-shots on the sound player of its object.
// The first one created registers; a destroyed one counts as none, so each scene's own takes over.
// Sound effects follow the stored sound switch ("SoundEnabled"), read again on every scene start.
class SoundControll : public engine::Behaviour {
 public:
  engine::AssetRef<engine::AudioClip> _mergeSX;
  engine::AssetRef<engine::AudioClip> _weaponUpgradeSX;
  std::vector<engine::AssetRef<engine::AudioClip>> _attackImpostorSX;
  engine::AssetRef<engine::AudioClip> _attackCastleSX;
  engine::AssetRef<engine::AudioClip> _deathSX;
  engine::AssetRef<engine::AudioClip> _newImpostorSX;
  engine::Ref<engine::SoundPlayer> _audioSource;

  static inline engine::Ref<SoundControll> Instance;
  static inline bool IsSoundOn = true;

  template <class F>
  static void Describe(F& f) {
    f.Field("_mergeSX", &SoundControll::_mergeSX);
    f.Field("_weaponUpgradeSX", &SoundControll::_weaponUpgradeSX);
    f.Field("_attackImpostorSX", &SoundControll::_attackImpostorSX);
    f.Field("_attackCastleSX", &SoundControll::_attackCastleSX);
    f.Field("_deathSX", &SoundControll::_deathSX);
    f.Field("_newImpostorSX", &SoundControll::_newImpostorSX);
  }

  // One effect of the kind through the registered instance; nothing while IsSoundOn is off.
  static void PlaySound(SOUND_TYPE type);
  // The clip a kind plays (empty when the scene gave none).
  const engine::AssetRef<engine::AudioClip>* ClipFor(SOUND_TYPE type);

  static void ResetClassState() {
    Instance = nullptr;
    IsSoundOn = true;
  }
  ENGINE_CLASS_STATE(SoundControll, &SoundControll::ResetClassState, nullptr);

  void Awake() override;
  void Start() override;
};

}  // namespace Pelmora
