/*
 * Ties a profile's lock and settings store together, so the store is opened only after the lock is
 * taken, and a failed store open gives the lock back.
 */
#include "engine/platform/OwnedProfile.h"

#include <thread>

#include "engine/platform/Profile.h"

namespace engine {

bool OwnedProfile::Open(const std::filesystem::path& profileDir, std::string* error,
                        const std::function<void()>& alongside) {
  return Lock(profileDir, error) && OpenSettings(profileDir, error, alongside);
}

bool OwnedProfile::Lock(const std::filesystem::path& profileDir, std::string* error) {
  // An earlier store is closed before its lock is replaced, so no store stays open without the
  // lock.
  settings.reset();
  lock = ProfileLock::Acquire(profileDir, error);
  return lock != nullptr;
}

bool OwnedProfile::OpenSettings(const std::filesystem::path& profileDir, std::string* error,
                                const std::function<void()>& alongside) {
  std::thread beside;
  if (alongside) beside = std::thread(alongside);
  settings = StoredSettings::Open(SettingsFile(profileDir), error);
  if (beside.joinable()) beside.join();
  if (!settings) lock.reset();
  return settings != nullptr;
}

}  // namespace engine
