#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/ProfileLock.h"
#include "engine/platform/StoredSettings.h"

namespace engine {

// A profile folder opened by the one process that may write it: its lock, then its stored settings.
// The store closes before the lock is let go.
struct OwnedProfile {
  std::unique_ptr<ProfileLock> lock;
  std::unique_ptr<StoredSettings> settings;

  // Locks profileDir and opens its stored settings; false, with the reason in *error, when another
  // process owns the folder or the store cannot be opened. alongside (when given) runs on a thread of its
  // own once the folder is locked, while the store opens (another database of the profile opening beside
  // it); Open returns when both are done.
  bool Open(const std::filesystem::path& profileDir, std::string* error,
            const std::function<void()>& alongside = {});
  // Open in two steps, for a caller that does other work while the store opens: the lock, then (on any
  // thread, once locked) the store with alongside beside it. A failed OpenSettings lets the lock go.
  bool Lock(const std::filesystem::path& profileDir, std::string* error);
  bool OpenSettings(const std::filesystem::path& profileDir, std::string* error,
                    const std::function<void()>& alongside = {});
};

}  // namespace engine
