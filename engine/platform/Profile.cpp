/*
 * Works out where the profile folder and its settings file lie from the environment and the
 * account database, without creating or checking either.
 */
#include "engine/platform/Profile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

fs::path HomeDir() {
  // An empty HOME counts as unset.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  // getpwuid_r may return 0 with found still null when the account has no entry, so both are
  // tested.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir)
    return found->pw_dir;
  std::error_code ec;
  return fs::current_path(ec);
}

}  // namespace

fs::path DefaultProfileDir() {
  // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "mergecrowd";
  return HomeDir() / ".local" / "share" / "mergecrowd";
}

fs::path SettingsFile(const fs::path& profileDir) {
  return profileDir / "settings.db";
}

}  // namespace engine
