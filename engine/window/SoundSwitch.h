#pragma once

#include <string>

namespace engine {

class World;

// The master sound switch of the window (the M key), kept in a stored setting (int 0/1, default 1) so
// that the next start begins as the player left it. An empty key: the switch is not kept.
struct SoundSwitch {
  // At start: the world's sound as the setting says.
  static void Restore(World& world, const std::string& key);
  // Turns the sound over and stores it; returns whether the sound is on now.
  static bool Toggle(World& world, const std::string& key);
};

}  // namespace engine
