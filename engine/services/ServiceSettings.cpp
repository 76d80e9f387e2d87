/*
 * Loads the service settings from a JSON file, lets environment variables override them and checks
 * the result. Load, ApplyEnvironment and Validate all work from one table that ties a setting's
 * name to its member and its format, and the member's type selects how a value is read. Problems
 * are added to the caller's error list and do not stop the work, so one run reports as many as it
 * can. Wrong types are caught while reading, wrong contents by Validate at the end.
 */
#include "engine/services/ServiceSettings.h"

#include "engine/platform/AddressOpener.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <variant>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

using Member =
    std::variant<std::string ServiceSettings::*, double ServiceSettings::*, int ServiceSettings::*>;

// Share, Seconds and Positive are tested on numbers only, and the others except Any on strings
// only. A format paired with a member of the other kind is not checked at all, and neither is Any.
enum class Format { Any, SdkKey, HexId, Address, OptionalAddress, Consent, Share, Seconds, Positive, Text };

struct SettingInfo {
  const char* name;
  Member member;
  Format format;
};

// The name is both the JSON key and, through EnvName, the base of the environment variable, so a
// new setting needs just its member and a row here. The row order is also the order of Names and
// of the errors from Validate.
const std::vector<SettingInfo>& Table() {
  using S = ServiceSettings;
  static const std::vector<SettingInfo> table = {
      {"sdk_key", &S::sdk_key, Format::SdkKey},
      {"interstitial_ad_unit_id", &S::interstitial_ad_unit_id, Format::HexId},
      {"rewarded_ad_unit_id", &S::rewarded_ad_unit_id, Format::HexId},
      {"attribution_dev_key", &S::attribution_dev_key, Format::Text},
      {"attribution_app_id", &S::attribution_app_id, Format::Text},
      {"collector_url", &S::collector_url, Format::OptionalAddress},
      {"probe_url", &S::probe_url, Format::OptionalAddress},
      {"store_page", &S::store_page, Format::Address},
      {"privacy_policy_page", &S::privacy_policy_page, Format::Address},
      {"ad_consent_state", &S::ad_consent_state, Format::Consent},
      {"ad_init_latency_seconds", &S::ad_init_latency_seconds, Format::Seconds},
      {"ad_fill_rate", &S::ad_fill_rate, Format::Share},
      {"ad_load_latency_seconds", &S::ad_load_latency_seconds, Format::Seconds},
      {"ad_load_failure_code", &S::ad_load_failure_code, Format::Any},
      {"ad_display_failure_rate", &S::ad_display_failure_rate, Format::Share},
      {"ad_display_failure_code", &S::ad_display_failure_code, Format::Any},
      {"ad_interstitial_seconds", &S::ad_interstitial_seconds, Format::Seconds},
      {"ad_rewarded_seconds", &S::ad_rewarded_seconds, Format::Seconds},
      {"ad_close_delay_seconds", &S::ad_close_delay_seconds, Format::Seconds},
      {"upload_batch_size", &S::upload_batch_size, Format::Positive},
      {"upload_interval_seconds", &S::upload_interval_seconds, Format::Seconds},
      {"upload_retry_seconds", &S::upload_retry_seconds, Format::Seconds},
      {"upload_retry_max_seconds", &S::upload_retry_max_seconds, Format::Seconds},
      {"upload_timeout_seconds", &S::upload_timeout_seconds, Format::Seconds},
  };
  return table;
}

// Any text is a valid string, even an empty one, so a variable set to nothing clears a string
// setting.
bool ParseEnvValue(const std::string& text, std::string& out) {
  out = text;
  return true;
}
// The whole text has to be a number: "0.5" passes, while "0.5s" leaves end at the "s" and fails.
// Empty text needs its own test, because there end equals the end of the text. The finite test
// refuses "nan" and overflows such as "1e999".
bool ParseEnvValue(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out);
}
// The range is tested on the long, before narrowing could hide an overflow: 3000000000 fits a
// 64-bit long but is refused. out is written even when the result is false, so callers pass a
// copy.
bool ParseEnvValue(const std::string& text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  out = static_cast<int>(v);
  return !text.empty() && end == text.c_str() + text.size() && v >= INT32_MIN && v <= INT32_MAX;
}

const char* TypeWord(const Member& m) {
  if (std::holds_alternative<std::string ServiceSettings::*>(m)) return "a string";
  if (std::holds_alternative<double ServiceSettings::*>(m)) return "a number";
  return "an integer";
}

}  // namespace

// Upper-case digits are refused, so "0A" fails where "0a" passes with a length of 2.
bool IsLowerHex(std::string_view text, size_t length) {
  if (text.size() != length) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool IsSdkKey(std::string_view text) {
  if (text.size() != 86) return false;
  // The character is taken as unsigned because std::isalnum is undefined for negative values,
  // which bytes above 127 can be in a plain char.
  for (unsigned char c : text)
    if (!(std::isalnum(c) || c == '-' || c == '_')) return false;
  return true;
}

// Keeps the length and at most the first four characters: "abcdefgh" becomes "abcd****". A secret
// of four or fewer is masked entirely, as it would otherwise be shown whole.
std::string MaskSecret(std::string_view secret) {
  if (secret.size() <= 4) return std::string(secret.size(), '*');
  return std::string(secret.substr(0, 4)) + std::string(secret.size() - 4, '*');
}

// The setting "sdk_key" gives the prefix followed by "SDK_KEY".
std::string ServiceSettings::EnvName(std::string_view setting) {
  std::string name = "MERGECROWD_";
  for (char c : setting) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::vector<std::string> ServiceSettings::Names() {
  std::vector<std::string> names;
  for (const auto& s : Table()) names.emplace_back(s.name);
  return names;
}

// A file that is no JSON object yields the defaults and one error. Otherwise each entry is judged
// alone: an unknown name or a wrong type adds an error, leaves that setting at its default and
// lets the rest load.
ServiceSettings ServiceSettings::Load(const std::filesystem::path& file, std::vector<DataError>& errors) {
  ServiceSettings settings;
  const std::string fileName = file.string();
  std::ifstream in(file);
  if (!in) return settings;  // no file: the defaults
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded()) {
    errors.push_back({fileName, "$", "not valid JSON"});
    return settings;
  }
  if (!doc.is_object()) {
    errors.push_back({fileName, "$", "expected an object of settings"});
    return settings;
  }
  for (const auto& item : doc.items()) {
    const std::string& key = item.key();
    const nlohmann::json& value = item.value();
    const std::string path = "$." + key;
    const SettingInfo* info = nullptr;
    for (const auto& s : Table())
      if (key == s.name) info = &s;
    if (!info) {
      errors.push_back({fileName, path, "unknown setting"});
      continue;
    }
    std::visit(
        [&](auto member) {
          using T = std::remove_reference_t<decltype(settings.*member)>;
          bool ok = false;
          if constexpr (std::is_same_v<T, std::string>) {
            ok = value.is_string();
            if (ok) settings.*member = value.get<std::string>();
          } else if constexpr (std::is_same_v<T, double>) {
            // Whole numbers are accepted for a double, so 5 need not be written as 5.0.
            ok = value.is_number();
            if (ok) settings.*member = value.get<double>();
          } else {
            // The range is tested before the conversion to int, so 3000000000 is an error and not
            // a narrowed number. 2.0 is refused too, since JSON parsing makes it a floating-point
            // value.
            ok = value.is_number_integer() && value.get<long long>() >= INT32_MIN &&
                 value.get<long long>() <= INT32_MAX;
            if (ok) settings.*member = value.get<int>();
          }
          if (!ok) errors.push_back({fileName, path, std::string("expected ") + TypeWord(info->member)});
        },
        info->member);
  }
  return settings;
}

void ServiceSettings::ApplyEnvironment(const EnvLookup& env, const std::string& origin,
                                       std::vector<DataError>& errors) {
  for (const auto& info : Table()) {
    const std::string var = EnvName(info.name);
    // An empty env function means the process environment; a given one replaces it completely.
    // Null stands for a variable that is not set, which leaves the setting alone.
    const char* raw = env ? env(var.c_str()) : std::getenv(var.c_str());
    if (!raw) continue;
    std::visit(
        [&](auto member) {
          auto parsed = this->*member;  // a bad value leaves the setting as it was
          if (ParseEnvValue(raw, parsed))
            this->*member = parsed;
          else
            errors.push_back({origin, var, std::string("expected ") + TypeWord(info.member)});
        },
        info.member);
  }
}

// The order matters: the environment has to come after the file to override it, and the check
// comes last so that it sees the values that will be used. A bad value in the file is thus no
// error when a variable replaces it with a good one of the right type.
ServiceSettings ServiceSettings::LoadWithEnvironment(const std::filesystem::path& file,
                                                     std::vector<DataError>& errors, const EnvLookup& env) {
  ServiceSettings settings = Load(file, errors);
  settings.ApplyEnvironment(env, "environment", errors);
  settings.Validate(file.string(), errors);
  return settings;
}

// Only reports: a value that fails stays in the settings. The errors carry the given file name and
// the JSON path, whichever source the value came from.
void ServiceSettings::Validate(const std::string& file, std::vector<DataError>& errors) const {
  for (const auto& info : Table()) {
    const std::string path = std::string("$.") + info.name;
    auto fail = [&](std::string message) { errors.push_back({file, path, std::move(message)}); };
    std::visit(
        [&](auto member) {
          const auto& v = this->*member;
          using T = std::remove_cvref_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::string>) {
            // keys and ids are never repeated in full: the message shows a masked value
            switch (info.format) {
              case Format::SdkKey:
                if (!IsSdkKey(v))
                  fail("expected 86 letters, digits, '-' or '_' (got " + std::to_string(v.size()) +
                       " characters: \"" + MaskSecret(v) + "\")");
                break;
              case Format::HexId:
                if (!IsLowerHex(v, 16))
                  fail("expected 16 lower-case hexadecimal digits (got \"" + MaskSecret(v) + "\")");
                break;
              case Format::Address:
                if (!IsHttpAddress(v)) fail("expected an http:// or https:// address (got \"" + v + "\")");
                break;
              case Format::OptionalAddress:
                // The empty string is allowed here and means that there is no address; for
                // Format::Address it has to pass the address test like any other text.
                if (!v.empty() && !IsHttpAddress(v))
                  fail("expected an http:// or https:// address or \"\" (got \"" + v + "\")");
                break;
              case Format::Consent:
                if (v != "Unknown" && v != "Applies" && v != "DoesNotApply")
                  fail("expected \"Unknown\", \"Applies\" or \"DoesNotApply\" (got \"" + v + "\")");
                break;
              case Format::Text: {
                bool ok = !v.empty();
                // std::isgraph refuses blanks and control characters anywhere in the value, such
                // as a line end copied along with a key.
                for (unsigned char c : v) ok = ok && std::isgraph(c);
                if (!ok) fail("expected a non-empty value without blanks");
                break;
              }
              default:
                break;
            }
          } else {
            // Both number types are compared as double, which holds each 32-bit int exactly.
            const double d = static_cast<double>(v);
            // The conditions are written as negated ranges so that NaN, for which each comparison
            // is false, fails them. For a share, 0 and 1 themselves pass and 1.2 does not.
            if (info.format == Format::Share && !(d >= 0 && d <= 1))
              fail("expected a share from 0 to 1 (got " + std::to_string(d) + ")");
            if (info.format == Format::Seconds && !(d >= 0))
              fail("expected seconds of 0 or more (got " + std::to_string(d) + ")");
            if (info.format == Format::Positive && !(d >= 1))
              fail("expected 1 or more (got " + std::to_string(d) + ")");
          }
        },
        info.member);
  }
}

}  // namespace engine
