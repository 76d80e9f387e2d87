#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Fields.h"

namespace engine {

// The build's settings for the outside services (assets/settings.json): keys and ids, addresses and
// the values of the simulated ad network and of the event upload. Every setting can be overridden
// from the environment as MERGECROWD_ + its name in capitals (MERGECROWD_COLLECTOR_URL, ...).
struct ServiceSettings {
  // keys and ids
  std::string sdk_key;                  // ad mediation: 86 letters, digits, '-' or '_'
  std::string interstitial_ad_unit_id;  // 16 lower-case hex digits
  std::string rewarded_ad_unit_id;      // 16 lower-case hex digits
  std::string attribution_dev_key;
  std::string attribution_app_id;
  // addresses (http or https; the collector and the probe may be empty: no upload, no probe)
  std::string collector_url;
  std::string probe_url = "https://example.com/";
  std::string store_page;
  std::string privacy_policy_page;
  // the simulated ad network
  std::string ad_consent_state = "Applies";  // Unknown, Applies or DoesNotApply
  double ad_init_latency_seconds = 0.5;
  double ad_fill_rate = 0.9;  // 0..1: the share of loads that get an ad
  double ad_load_latency_seconds = 1.0;
  int ad_load_failure_code = 204;  // reported when a load gets no ad
  double ad_display_failure_rate = 0.0;
  int ad_display_failure_code = -23;
  double ad_interstitial_seconds = 5.0;  // length of an interstitial
  double ad_rewarded_seconds = 15.0;     // length of a rewarded ad (the reward comes at its end)
  double ad_close_delay_seconds = 2.0;   // the close control appears after this long
  // the event upload
  int upload_batch_size = 50;
  double upload_interval_seconds = 10.0;  // pending events wait at most this long without a flush
  double upload_retry_seconds = 2.0;      // first back-off after a failed upload; doubles up to the max
  double upload_retry_max_seconds = 300.0;
  double upload_timeout_seconds = 10.0;

  // Reads a settings file; a missing file gives the defaults. Problems go to errors as
  // FILE: JSON-PATH: MESSAGE and leave the setting at its default.
  static ServiceSettings Load(const std::filesystem::path& file, std::vector<DataError>& errors);
  // Load, then the environment's overrides (through getenv unless a lookup is given), then Validate.
  using EnvLookup = std::function<const char*(const char*)>;
  static ServiceSettings LoadWithEnvironment(const std::filesystem::path& file,
                                             std::vector<DataError>& errors, const EnvLookup& env = {});
  void ApplyEnvironment(const EnvLookup& env, const std::string& origin, std::vector<DataError>& errors);
  // Checks every format; file names where the values came from.
  void Validate(const std::string& file, std::vector<DataError>& errors) const;

  // The environment variable of a setting: MERGECROWD_COLLECTOR_URL for "collector_url".
  static std::string EnvName(std::string_view setting);
  // The names of every setting, in file order.
  static std::vector<std::string> Names();
};

// A key or id as it may appear in a log line: its first four characters, the rest hidden.
std::string MaskSecret(std::string_view secret);

// Format checks of keys and ids (addresses: IsHttpAddress of the address opener).
bool IsLowerHex(std::string_view text, size_t length);
bool IsSdkKey(std::string_view text);

}  // namespace engine
