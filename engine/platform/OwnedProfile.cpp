#include "engine/platform/OwnedProfile.h"

#include "engine/platform/Profile.h"

namespace engine {

bool OwnedProfile::Open(const std::filesystem::path& profileDir, std::string* error) {
  settings.reset();
  lock = ProfileLock::Acquire(profileDir, error);
  if (!lock) return false;
  settings = StoredSettings::Open(SettingsFile(profileDir), error);
  if (!settings) lock.reset();
  return settings != nullptr;
}

}  // namespace engine
