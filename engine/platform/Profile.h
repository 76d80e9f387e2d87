#pragma once

#include <filesystem>

namespace engine {

// The player's profile folder: $XDG_DATA_HOME/mergecrowd when XDG_DATA_HOME holds an absolute path,
// else $HOME/.local/share/mergecrowd (the home folder of the user's account when HOME is unset).
std::filesystem::path DefaultProfileDir();

// The stored settings file of a profile folder.
std::filesystem::path SettingsFile(const std::filesystem::path& profileDir);

}  // namespace engine
