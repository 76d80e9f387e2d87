#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/GameTypes.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  game::RegisterGameTypes();
  // the tests check log lines through LogCapture; everything else stays quiet unless it is an error
  engine::Log::SetMinLevel(engine::LogLevel::Error);
  return RUN_ALL_TESTS();
}
