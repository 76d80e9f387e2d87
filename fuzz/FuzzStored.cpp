// Stored-value readers: rows of any type and content in the settings table must be read or skipped
// with a warning, never crash, and never give back a value out of its type's range.
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/StoredSettings.h"

namespace {
// The input is a list of rows: [kind byte][key length][key][type length][type][value length][value].
struct Reader {
  // The next unread byte, with n the number of bytes left; both move together.
  const uint8_t* p;
  size_t n;
  bool Byte(uint8_t& b) {
    if (!n) return false;
    b = *p++;
    --n;
    return true;
  }
  // A length beyond the end is cut to what is left: a length byte of 200 with 5 bytes remaining
  // yields those 5. It fails only when the length byte itself is missing, so a truncated last row
  // can still be used.
  bool Bytes(std::string& s) {
    uint8_t len = 0;
    if (!Byte(len)) return false;
    const size_t take = len < n ? len : n;
    s.assign(reinterpret_cast<const char*>(p), take);
    p += take;
    n -= take;
    return true;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::LogCapture quiet;
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("mc-fuzz-stored-" + std::to_string(getpid()) + ".db");
  // Each input starts from a new file. The store opened and closed on the next line leaves the
  // settings table that the raw INSERT needs.
  std::filesystem::remove(file);
  { engine::StoredSettings::Open(file); }
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return 0;
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
  Reader r{data, size};
  uint8_t kind = 0;
  std::string key, type, value;
  while (r.Byte(kind) && r.Bytes(key) && r.Bytes(type) && r.Bytes(value)) {
    // Bit 0 replaces the random type name with a known one and bit 1 picks which; the bits above
    // choose the stored value. Kind 7 gives type "int" holding a double, since 7 >> 2 is 1.
    if (kind & 1) type = kind & 2 ? "int" : "float";
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, type.data(), static_cast<int>(type.size()), SQLITE_TRANSIENT);
    double d = 0;
    int64_t i = 0;
    // Up to eight bytes, first byte highest: 01 02 becomes 258. An empty value leaves 0.
    for (size_t k = 0; k < value.size() && k < 8; ++k) i = (i << 8) | static_cast<uint8_t>(value[k]);
    // The same bits read as a double, which reaches infinities and other extreme values.
    std::memcpy(&d, &i, sizeof d);
    switch ((kind >> 2) % 5) {
      case 0:
        sqlite3_bind_int64(insert, 3, i);
        break;
      case 1:
        sqlite3_bind_double(insert, 3, d);
        break;
      case 2:
        sqlite3_bind_text(insert, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        break;
      case 3:
        sqlite3_bind_blob(insert, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        break;
      default:
        sqlite3_bind_null(insert, 3);
        break;
    }
    sqlite3_step(insert);
    // Readies the statement for the next row. Old bindings survive a reset, but all three are
    // bound again for each row.
    sqlite3_reset(insert);
  }
  // Finalized first, because sqlite3_close refuses to close a connection that still has
  // statements.
  sqlite3_finalize(insert);
  sqlite3_close(db);
  // Reads the same rows through the writable store and then the read-only one.
  for (int readOnly = 0; readOnly < 2; ++readOnly) {
    auto store = readOnly ? engine::StoredSettings::OpenReadOnly(file) : engine::StoredSettings::Open(file);
    if (!store) continue;
    for (const auto& e : store->List()) {
      if (const float* f = std::get_if<float>(&e.value); f && !std::isfinite(*f)) __builtin_trap();
      (void)e.Text();
    }
  }
  return 0;
}
