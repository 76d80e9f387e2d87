#include "engine/platform/OwnedProfile.h"

#include <thread>

#include "engine/platform/Profile.h"

namespace engine {

bool OwnedProfile::Open(const std::filesystem::path& profileDir, std::string* error,
                        const std::function<void()>& alongside) {
  settings.reset();
  lock = ProfileLock::Acquire(profileDir, error);
  if (!lock) return false;
  std::thread beside;
  if (alongside) beside = std::thread(alongside);
  settings = StoredSettings::Open(SettingsFile(profileDir), error);
  if (beside.joinable()) beside.join();
  if (!settings) lock.reset();
  return settings != nullptr;
}

}  // namespace engine
