#pragma once

#include <string>

// The values of the record sent when a run starts.
struct LevelStartRecord {
  int level_number = 0;
  std::string level_name;
  int level_count = 0;
  int level_loop = 0;
  bool level_random = false;
  std::string level_type;
  std::string game_mode;
  std::string level_diff;
};

// The values of the record sent when a level ends (won, lost or restarted).
struct LevelFinishRecord {
  int level_number = 0;
  std::string level_name;
  int level_count = 0;
  std::string level_diff;
  int level_loop = 0;
  std::string result;
  int progress = 0;
  bool level_random = false;
  std::string level_type;
  std::string game_mode;
  int continue_ = 0;
  int time = 0;
};
