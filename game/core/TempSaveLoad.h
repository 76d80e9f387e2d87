#pragma once

#include <string_view>

#include "game/core/BehaviourSingleton.h"

// The player's progress between sessions, one stored-settings key per value. The integer values are
// cached on the scene's instance; every operation is class-wide and reaches the cache through Instance.
class TempSaveLoad : public BehaviourSingleton<TempSaveLoad> {
 public:
  static constexpr std::string_view KEY_LastComplitedLevel = "LastComplitedLevel";
  static constexpr std::string_view KEY_LevelLoop = "LevelLoop";
  static constexpr std::string_view KEY_LevelUpgradeWeapon = "Level_UpgradeWeapon";
  static constexpr std::string_view KEY_LevelUpgradeGold = "Level_UpgradeGold";
  static constexpr std::string_view KEY_Gold = "Gold";
  static constexpr std::string_view KEY_BuyCount = "BuyCount";
  static constexpr std::string_view KEY_SoundEnabled = "SoundEnabled";
  static constexpr std::string_view KEY_VibrationEnabled = "VibrationEnabled";
  static constexpr std::string_view KEY_LastTier = "LastTier";
  static constexpr std::string_view KEY_FirstLevelComplited = "FirstLevelComplited";
  static constexpr std::string_view KEY_PreMergeTutorComplited = "PreMergeTutorComplited";
  static constexpr std::string_view KEY_MergeTutorComplited = "MergeTutorComplited";

  static inline int _goldDefaultValue = 200;
  static inline float _timer = 0;
  static void ResetClassState() {
    _goldDefaultValue = 200;
    _timer = 0;
  }
  ENGINE_CLASS_STATE(TempSaveLoad, &TempSaveLoad::ResetClassState, nullptr);

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
  }

  // Cached integer values.
  static int LastComplitedLevel();
  static void SetLastComplitedLevel(int value);
  static int LevelUpgradeWeapon();
  static void SetLevelUpgradeWeapon(int value);
  static int LevelUpgradeGold();
  static void SetLevelUpgradeGold(int value);
  static int Gold();
  static void SetGold(int value);
  static int BuyCount();
  static void SetBuyCount(int value);
  static int LastTier();
  static void SetLastTier(int value);
  static int LevelLoop();
  static void SetLevelLoop(int value);

  // Switches and first-run flags, stored as 1 and 0 (only 1 reads as true), not cached.
  static bool SoundEnabled();
  static void SetSoundEnabled(bool value);
  static bool VibrationEnabled();
  static void SetVibrationEnabled(bool value);
  static bool FirstLevelComplited();
  static void SetFirstLevelComplited(bool value);
  static bool PreMergeTutorComplited();
  static void SetPreMergeTutorComplited(bool value);
  static bool MergeTutorComplited();
  static void SetMergeTutorComplited(bool value);

  // The level timer: seconds of game time since the last ResetTimer, truncated.
  static void ResetTimer();
  static int Timer();

  // Plain access to the stored settings of the running world (for the keys other classes own).
  static int GetInt(std::string_view key, int defaultValue);
  static void SetInt(std::string_view key, int value);

  int _lastComplitedLevel = -999;
  int _levelUpgradeWeapon = -1;
  int _levelUpgradeGold = -1;
  int _gold = -1;
  int _buyCount = -1;
  int _LastTier = -1;

 private:
  static int CachedRead(int TempSaveLoad::*field, std::string_view key, int defaultValue, int loadedFrom);
  static void CachedWrite(int TempSaveLoad::*field, std::string_view key, int value);
  static bool GetBool(std::string_view key, bool defaultValue);
  static void SetBool(std::string_view key, bool value);
};
