#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

// One process owns a profile folder at a time: it holds an exclusive lock on the folder's lock file
// ("lock", holding the owner's process id) for as long as this object lives. The operating system
// drops the lock when the process ends, however it ends, so a killed game never leaves it behind.
class ProfileLock {
 public:
  // Takes the lock of profileDir (creating the folder when needed). Null, with the reason in *error,
  // when another process holds it or the lock file cannot be made.
  static std::unique_ptr<ProfileLock> Acquire(const std::filesystem::path& profileDir,
                                              std::string* error = nullptr);
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  static constexpr const char* kFileName = "lock";

 private:
  explicit ProfileLock(int fd) : fd_(fd) {}
  int fd_;
};

// True when path is the profile folder itself, lies inside it or names one of its files (through links
// too). Output files given on the command line must not: they would overwrite the player's data.
bool IsInsideProfile(const std::filesystem::path& profileDir, const std::filesystem::path& path);

}  // namespace engine
