// Input recordings: any file must be refused with a message or played, and every frame it plays
// holds finite numbers and a real screen.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/input/InputReplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  engine::InputReplay replay;
  std::string error;
  if (!replay.Read(in, "fuzz.input", &error)) return 0;
  if (replay.Header().scene.find('\0') != std::string::npos) __builtin_trap();
  engine::InputState input;
  float dt = 0;
  while (replay.Next(input, dt)) {
    const bool finite = std::isfinite(dt) && dt >= 0 && std::isfinite(input.pointerPosition.x) &&
                        std::isfinite(input.pointerPosition.y) && input.screenSize.x >= 1 &&
                        input.screenSize.y >= 1 && std::isfinite(input.screenSize.x) &&
                        std::isfinite(input.screenSize.y);
    if (!finite) __builtin_trap();
  }
  return 0;
}
