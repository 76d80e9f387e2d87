/*
 * Guards a profile folder with a non-blocking flock on a file inside it, and tests whether a path
 * falls in that folder. The open descriptor is the lock: Acquire hands it to the returned object,
 * whose destructor closes it.
 */
#include "engine/platform/ProfileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

std::unique_ptr<ProfileLock> ProfileLock::Acquire(const fs::path& profileDir, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<ProfileLock> {
    if (error) *error = why;
    return nullptr;
  };
  std::error_code ec;
  fs::create_directories(profileDir, ec);
  if (ec) return fail("could not create the profile folder " + profileDir.string() + ": " + ec.message());
  const fs::path file = profileDir / kFileName;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0)
    return fail("could not open the profile's lock file " + file.string() + ": " + std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, because pread and close below may overwrite errno.
    const int why = errno;
    char pid[32] = {};
    const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
    ::close(fd);
    if (why == EWOULDBLOCK) {
      std::string owner = n > 0 ? std::string(pid, static_cast<size_t>(n)) : std::string();
      while (!owner.empty() && (owner.back() == '\n' || owner.back() == ' ')) owner.pop_back();
      return fail("the profile " + profileDir.string() + " is in use by another mergecrowd process" +
                  (owner.empty() ? std::string() : " (process " + owner + ")") +
                  "; wait for it to end or use another --profile");
    }
    return fail("could not lock the profile's lock file " + file.string() + ": " + std::strerror(why));
  }
  const std::string me = std::to_string(::getpid()) + "\n";
  // Done only once the lock is held, so a losing process never wipes the owner's id. Without the
  // cut, writing 99 over 12345 would leave a stray 45 on a second line.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, me.data(), me.size(), 0);
  }
  return std::unique_ptr<ProfileLock>(new ProfileLock(fd));
}

ProfileLock::~ProfileLock() {
  ::close(fd_);  // releases the lock
}

bool IsInsideProfile(const fs::path& profileDir, const fs::path& path) {
  std::error_code ec;
  fs::path dir = fs::weakly_canonical(fs::absolute(profileDir, ec), ec);
  fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
  // A trailing slash leaves an empty last component, which would match nothing in the comparison
  // below.
  if (!dir.has_filename()) dir = dir.parent_path();
  if (!target.has_filename()) target = target.parent_path();
  if (dir.empty() || target.empty()) return false;
  // the same file under another name (a hard link) counts too
  if (fs::exists(target, ec) && !fs::is_directory(target, ec))
    for (const auto& entry : fs::directory_iterator(dir, ec))
      if (fs::equivalent(entry.path(), target, ec)) return true;
  // Compared component by component, not as text, so /a/prof does not contain /a/profile2. Running
  // out of dir first means target is dir itself or below it.
  auto d = dir.begin(), t = target.begin();
  for (; d != dir.end(); ++d, ++t)
    if (t == target.end() || *d != *t) return false;
  return true;
}

}  // namespace engine
