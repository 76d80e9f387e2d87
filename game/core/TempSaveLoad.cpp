/*
 * Keeps the player's progress in the current world's stored settings, one key per value. Most
 * integers go through CachedRead and CachedWrite, which hold a copy on the scene's instance; the
 * switches and LevelLoop go to the store each time. Access to the store or the clock needs a
 * running world, as CurrentWorld dereferences the pointer.
 */
#include "game/core/TempSaveLoad.h"

#include "engine/platform/StoredSettings.h"

namespace {
engine::World& CurrentWorld() {
  return *engine::World::Current();
}
}  // namespace

int TempSaveLoad::GetInt(std::string_view key, int defaultValue) {
  return CurrentWorld().Settings().GetInt(key, defaultValue);
}

// This bypasses the cache: a key that CachedRead serves should be written by its own setter, or a
// copy already loaded goes on being returned.
void TempSaveLoad::SetInt(std::string_view key, int value) {
  CurrentWorld().Settings().SetInt(key, value);
}

// A cache field below loadedFrom has not been read yet. Without an instance (no TempSaveLoad in the
// scene: the singleton logged its error) the store is used directly, so nothing is lost.
int TempSaveLoad::CachedRead(int TempSaveLoad::*field, std::string_view key, int defaultValue,
                             int loadedFrom) {
  TempSaveLoad* self = Instance();
  if (!self) return GetInt(key, defaultValue);
  // Most fields start at -1 with loadedFrom 0, so the first read fetches and later ones return the
  // copy; a stored value below loadedFrom is fetched again on each read.
  if (self->*field < loadedFrom) self->*field = GetInt(key, defaultValue);
  return self->*field;
}

void TempSaveLoad::CachedWrite(int TempSaveLoad::*field, std::string_view key, int value) {
  if (TempSaveLoad* self = Instance()) self->*field = value;
  SetInt(key, value);
}

bool TempSaveLoad::GetBool(std::string_view key, bool defaultValue) {
  // The default passes through the same test as 1 or 0, so a missing key returns it unchanged.
  return GetInt(key, defaultValue ? 1 : 0) == 1;
}
void TempSaveLoad::SetBool(std::string_view key, bool value) {
  SetInt(key, value ? 1 : 0);
}

int TempSaveLoad::LastComplitedLevel() {
  // This field starts at -999 and counts as loaded from -1 up, so a stored -1 is kept as a real
  // value.
  return CachedRead(&TempSaveLoad::_lastComplitedLevel, KEY_LastComplitedLevel, 0, -1);
}
void TempSaveLoad::SetLastComplitedLevel(int value) {
  CachedWrite(&TempSaveLoad::_lastComplitedLevel, KEY_LastComplitedLevel, value);
}
int TempSaveLoad::LevelUpgradeWeapon() {
  return CachedRead(&TempSaveLoad::_levelUpgradeWeapon, KEY_LevelUpgradeWeapon, 0, 0);
}
void TempSaveLoad::SetLevelUpgradeWeapon(int value) {
  CachedWrite(&TempSaveLoad::_levelUpgradeWeapon, KEY_LevelUpgradeWeapon, value);
}
int TempSaveLoad::LevelUpgradeGold() {
  return CachedRead(&TempSaveLoad::_levelUpgradeGold, KEY_LevelUpgradeGold, 0, 0);
}
void TempSaveLoad::SetLevelUpgradeGold(int value) {
  CachedWrite(&TempSaveLoad::_levelUpgradeGold, KEY_LevelUpgradeGold, value);
}
int TempSaveLoad::Gold() {
  // With no stored balance the default of 200 is cached and returned, but it reaches the store
  // only through SetGold.
  return CachedRead(&TempSaveLoad::_gold, KEY_Gold, _goldDefaultValue, 0);
}
void TempSaveLoad::SetGold(int value) {
  CachedWrite(&TempSaveLoad::_gold, KEY_Gold, value);
}
int TempSaveLoad::BuyCount() {
  return CachedRead(&TempSaveLoad::_buyCount, KEY_BuyCount, 0, 0);
}
void TempSaveLoad::SetBuyCount(int value) {
  CachedWrite(&TempSaveLoad::_buyCount, KEY_BuyCount, value);
}
int TempSaveLoad::LastTier() {
  return CachedRead(&TempSaveLoad::_LastTier, KEY_LastTier, 0, 0);
}
void TempSaveLoad::SetLastTier(int value) {
  CachedWrite(&TempSaveLoad::_LastTier, KEY_LastTier, value);
}
int TempSaveLoad::LevelLoop() {
  // Read from the store on every call, with 1 when nothing is stored.
  return GetInt(KEY_LevelLoop, 1);
}
void TempSaveLoad::SetLevelLoop(int value) {
  SetInt(KEY_LevelLoop, value);
}

bool TempSaveLoad::SoundEnabled() {
  return GetBool(KEY_SoundEnabled, true);
}
void TempSaveLoad::SetSoundEnabled(bool value) {
  SetBool(KEY_SoundEnabled, value);
}
bool TempSaveLoad::VibrationEnabled() {
  return GetBool(KEY_VibrationEnabled, true);
}
void TempSaveLoad::SetVibrationEnabled(bool value) {
  SetBool(KEY_VibrationEnabled, value);
}
bool TempSaveLoad::FirstLevelComplited() {
  return GetBool(KEY_FirstLevelComplited, false);
}
void TempSaveLoad::SetFirstLevelComplited(bool value) {
  SetBool(KEY_FirstLevelComplited, value);
}
bool TempSaveLoad::PreMergeTutorComplited() {
  return GetBool(KEY_PreMergeTutorComplited, false);
}
void TempSaveLoad::SetPreMergeTutorComplited(bool value) {
  SetBool(KEY_PreMergeTutorComplited, value);
}
bool TempSaveLoad::MergeTutorComplited() {
  return GetBool(KEY_MergeTutorComplited, false);
}
void TempSaveLoad::SetMergeTutorComplited(bool value) {
  SetBool(KEY_MergeTutorComplited, value);
}

void TempSaveLoad::ResetTimer() {
  _timer = static_cast<float>(CurrentWorld().GetTime().time);
}

// A timer reset at 5.5 and read at 12.75 has run 7.25 seconds and returns 7.
int TempSaveLoad::Timer() {
  return static_cast<int>(static_cast<float>(CurrentWorld().GetTime().time) - _timer);
}
