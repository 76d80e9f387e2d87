#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// An http:// or https:// address with a host, made only of URL characters (no blanks, quotes, '`',
// '\\', '|', '<', '>', '{', '}', '^', control or non-ASCII characters).
bool IsHttpAddress(std::string_view address);

// Opens a web address with the system (the game's store page, the privacy-policy page). Only http and
// https addresses made of URL characters are accepted; anything else is refused with a log line.
class AddressOpener {
 public:
  virtual ~AddressOpener() = default;
  // Returns whether the address was accepted (and handed to the system, or recorded).
  bool Open(std::string_view address);
  static bool IsOpenable(std::string_view address);

 protected:
  virtual bool Launch(const std::string& address) = 0;
};

// Starts `xdg-open ADDRESS` directly (posix_spawn, no shell), so nothing in the address is interpreted.
class SystemAddressOpener : public AddressOpener {
 public:
  explicit SystemAddressOpener(std::string program = "xdg-open") : program_(std::move(program)) {}

 protected:
  bool Launch(const std::string& address) override;

 private:
  std::string program_;
};

// Headless: keeps the addresses it was asked to open.
class RecordingAddressOpener : public AddressOpener {
 public:
  const std::vector<std::string>& Opened() const { return opened_; }

 protected:
  bool Launch(const std::string& address) override {
    opened_.push_back(address);
    return true;
  }

 private:
  std::vector<std::string> opened_;
};

}  // namespace engine
