#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/persistence/StoredValue.h"

class GameData {
 public:
  StoredValue<int> Level{0};
  StoredValue<int> Coins{0};
  StoredValue<bool> TutorialShown{false};
};

class SettingsData {
 public:
  StoredValue<bool> SoundEnabled{true};
  StoredValue<bool> VibrationEnabled{true};
};

class TutorialData {
 public:
  StoredValue<std::vector<int>> Passed;
};

// The save document of the generic level loop, stored as compact JSON under one stored-settings key.
class SaveLoadData {
 public:
  GameData Game;
  SettingsData Settings;
  ::TutorialData TutorialData;

  // Compact JSON, members in declaration order, every leaf as {"Value": ...}.
  std::string ToJson() const;
  // Fills the members present in text; missing ones keep their defaults, unknown ones are ignored.
  // False (with the reason in *error) when the text is not JSON or a member has the wrong type; the
  // document is then left with its defaults.
  bool FromJson(std::string_view text, std::string* error);
};
