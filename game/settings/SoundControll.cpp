/*
 * Picks a clip for a sound kind and plays it through the registered instance. PlaySound is static,
 * so callers need no reference, and it does nothing when the sound is off or no instance, player
 * or clip is found.
 */
#include "game/settings/SoundControll.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/core/TempSaveLoad.h"

namespace Pelmora {

void SoundControll::Awake() {
  if (!Instance) Instance = this;
}

void SoundControll::Start() {
  _audioSource = GetGameObject().GetComponent<engine::SoundPlayer>();
  IsSoundOn = TempSaveLoad::SoundEnabled();
}

const engine::AssetRef<engine::AudioClip>* SoundControll::ClipFor(SOUND_TYPE type) {
  switch (type) {
    case SOUND_TYPE::MERGE:
      return &_mergeSX;
    case SOUND_TYPE::WEAPON_UPGRADE:
      return &_weaponUpgradeSX;
    case SOUND_TYPE::ATTACK_IMPOSTOR: {
      if (_attackImpostorSX.empty()) return nullptr;
      // The empty list has returned above; with three clips the index must be 0, 1 or 2.
      const int i = GetWorld().GetRandom().Range(0, static_cast<int>(_attackImpostorSX.size()));
      return &_attackImpostorSX[static_cast<size_t>(i)];
    }
    case SOUND_TYPE::ATTACK_CASTLE:
      // Without a castle clip of its own, this kind borrows the new-impostor one.
      return _attackCastleSX.asset ? &_attackCastleSX : &_newImpostorSX;
    case SOUND_TYPE::DEATH:
      return &_deathSX;
    case SOUND_TYPE::NEW_IMPOSTOR:
      break;
  }
  return &_newImpostorSX;
}

void SoundControll::PlaySound(SOUND_TYPE type) {
  SoundControll* self = Instance.Get();
  if (!IsSoundOn || !self) return;
  engine::SoundPlayer* player = self->_audioSource.Get();
  // Covers a call made before Start has cached the player.
  if (!player) player = self->GetGameObject().GetComponent<engine::SoundPlayer>();
  const engine::AssetRef<engine::AudioClip>* clip = self->ClipFor(type);
  if (player && clip) player->PlayOneShot(*clip);
}

}  // namespace Pelmora
