/*
 * Checks the loading of service settings and the services built on them. Settings come from a JSON
 * file and may then be overridden by environment variables, and bad values are collected as
 * DataErrors instead of ending the load. The tests pass in their own lookup function, so the
 * environment of the machine does not matter. The last two tests use an outbox, a settings store
 * and a clock or world under their control to follow sessions and events into the database.
 */
#include "engine/services/ServiceSettings.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/platform/StoredSettings.h"
#include "engine/platform/WallClock.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

using engine::DataError;
using engine::ServiceSettings;

namespace {

std::string Joined(const std::vector<DataError>& errors) {
  std::string s;
  for (const auto& e : errors) s += e.ToString() + "\n";
  return s;
}

TEST(ServiceSettings, TheShippedFileIsValid) {
  std::vector<DataError> errors;
  const auto s =
      ServiceSettings::LoadWithEnvironment(std::filesystem::path(MC_TEST_ASSETS_DIR) / "settings.json",
                                           errors, [](const char*) -> const char* { return nullptr; });
  EXPECT_TRUE(errors.empty()) << Joined(errors);
  EXPECT_EQ(s.sdk_key.size(), 86u);
  EXPECT_TRUE(engine::IsLowerHex(s.rewarded_ad_unit_id, 16));
}

// Each case lays one bad value over a complete valid document, so exactly one error is expected
// and its path must name that setting. The valid document is loaded alone at the end to show that
// it adds no errors of its own.
TEST(ServiceSettings, EachBadValueIsNamedByFileAndPathWithoutRepeatingTheKey) {
  const std::string key(86, 'Q');
  struct Case {
    std::string json;
    std::string path;
  };
  const std::vector<Case> cases = {
      {R"({"sdk_key": ")" + key.substr(1) + R"("})", "$.sdk_key"},
      {R"({"sdk_key": ")" + key.substr(1) + R"(!"})", "$.sdk_key"},
      {R"({"interstitial_ad_unit_id": "0123456789ABCDEF"})", "$.interstitial_ad_unit_id"},
      {R"({"rewarded_ad_unit_id": "0123456789abcde"})", "$.rewarded_ad_unit_id"},
      {R"({"store_page": "ftp://example.com/"})", "$.store_page"},
      {R"({"privacy_policy_page": "https://example.com/a b"})", "$.privacy_policy_page"},
      {R"({"collector_url": "localhost:8080"})", "$.collector_url"},
      {R"({"ad_fill_rate": 1.5})", "$.ad_fill_rate"},
      {R"({"ad_fill_rate": "high"})", "$.ad_fill_rate"},
      {R"({"upload_batch_size": 0})", "$.upload_batch_size"},
      {R"({"no_such_setting": 1})", "$.no_such_setting"},
  };
  const std::string good =
      R"({"sdk_key": ")" + key +
      R"(", "interstitial_ad_unit_id": "0123456789abcdef", "rewarded_ad_unit_id": "fedcba9876543210",
      "attribution_dev_key": "dev", "attribution_app_id": "app", "store_page": "https://example.com/s",
      "privacy_policy_page": "https://example.com/p"})";
  test_support::TempDir dir;
  for (const auto& c : cases) {
    auto doc = nlohmann::json::parse(good);
    doc.update(nlohmann::json::parse(c.json));
    const auto file = dir.Write("settings.json", doc.dump());
    std::vector<DataError> errors;
    ServiceSettings::LoadWithEnvironment(file, errors, [](const char*) -> const char* { return nullptr; });
    ASSERT_EQ(errors.size(), 1u) << c.json << "\n" << Joined(errors);
    EXPECT_EQ(errors[0].file, file.string());
    EXPECT_EQ(errors[0].path, c.path);
    // An error may name the setting but must not quote the key, so even its first 20 characters
    // must not turn up in the messages.
    EXPECT_EQ(Joined(errors).find(key.substr(0, 20)), std::string::npos) << "a key shown in full";
  }
  std::vector<DataError> errors;
  ServiceSettings::LoadWithEnvironment(dir.Write("settings.json", good), errors,
                                       [](const char*) -> const char* { return nullptr; });
  EXPECT_TRUE(errors.empty()) << Joined(errors);
}

TEST(ServiceSettings, TheEnvironmentOverridesEverySettingByItsCapitalName) {
  test_support::TempDir dir;
  const auto file =
      dir.Write("settings.json", R"({"collector_url": "http://a.example/", "ad_fill_rate": 0.5})");
  const std::map<std::string, std::string> env = {{"MERGECROWD_COLLECTOR_URL", "http://127.0.0.1:9/up"},
                                                  {"MERGECROWD_AD_FILL_RATE", "0.25"},
                                                  {"MERGECROWD_UPLOAD_BATCH_SIZE", "seven"}};
  std::vector<DataError> errors;
  auto s = ServiceSettings::Load(file, errors);
  s.ApplyEnvironment(
      [&](const char* name) -> const char* {
        auto it = env.find(name);
        // Null means the variable is not set and the value from the file stays. The returned
        // pointer belongs to env, which outlives the call.
        return it == env.end() ? nullptr : it->second.c_str();
      },
      "environment", errors);
  EXPECT_EQ(s.collector_url, "http://127.0.0.1:9/up");
  EXPECT_DOUBLE_EQ(s.ad_fill_rate, 0.25);
  // A value that cannot be read as a number is reported under the variable's name and leaves the
  // setting as it was, here at its default because the file does not set it.
  EXPECT_EQ(s.upload_batch_size, ServiceSettings{}.upload_batch_size);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].path, "MERGECROWD_UPLOAD_BATCH_SIZE");
  EXPECT_EQ(ServiceSettings::EnvName("probe_url"), "MERGECROWD_PROBE_URL");
}

TEST(MaskSecret, ShowsOnlyTheFirstFourCharacters) {
  // The mask keeps the length: 10 characters give 4 shown and 6 stars. A secret shorter than 4 is
  // hidden completely.
  EXPECT_EQ(engine::MaskSecret("abcdef0123"), "abcd******");
  EXPECT_EQ(engine::MaskSecret("abc"), "***");
}

TEST(OutboxAttribution, KeepsTheInstallIdAndCountsASessionOnlyAfterTheLeastTime) {
  test_support::TempDir dir;
  auto stored = engine::StoredSettings::OpenInMemory();
  auto box = engine::EventOutbox::Open(":memory:");
  engine::ManualWallClock clock;
  std::string firstId;
  {
    engine::OutboxAttribution a(*box, *stored, clock);
    firstId = a.AttributionId();
    EXPECT_EQ(firstId.size(), 36u);
    // The id has the shape of a UUID in text form, where the character at index 14 is the version
    // digit, 4 for a random one.
    EXPECT_EQ(firstId[14], '4');
    a.SetMinTimeBetweenSessions(5);
    a.Start("devkey", "app");
    // Start itself counts the first session, and the wait for the next one runs from there.
    EXPECT_EQ(a.Sessions(), 1);
    struct Step {
      int afterMs;
      bool counted;
    };
    // With a least time of 5 s, 4999 ms is too early and 1 ms more is enough, so the limit itself
    // counts and a refused call does not restart the wait. After that 4000 ms is refused again,
    // and 6000 ms later the session counts.
    for (const Step s : {Step{4999, false}, Step{1, true}, Step{4000, false}, Step{6000, true}}) {
      clock.Advance(std::chrono::milliseconds(s.afterMs));
      EXPECT_EQ(a.TrackSession(), s.counted) << s.afterMs;
    }
    a.SendEvent("af_purchase", {{"Currency", "EUR"}, {"Revenue ", "1.99"}});
  }
  // The first object is gone, so the same id can only come from the stored settings. Creating this
  // one must not add an event either, as the count of four below shows.
  engine::OutboxAttribution again(*box, *stored, clock);
  EXPECT_EQ(again.AttributionId(), firstId);
  ASSERT_TRUE(box->Commit());
  const auto events = box->List();
  ASSERT_EQ(events.size(), 4u);  // three sessions and the purchase
  // The blank at the end of the key is kept: keys go into the outbox exactly as given.
  EXPECT_EQ(events.back().params[1].key, "Revenue ");
  EXPECT_EQ(events.back().params[1].value, engine::EventValue(std::string("1.99")));
}

TEST(Services, APumpedWorldDeliversCallbacksInTheFrameAndCommitsItsEventsAtTheFrameEnd) {
  test_support::TempDir dir;
  auto stored = engine::StoredSettings::OpenInMemory();
  engine::ServicesOptions options;
  options.profileDir = dir.path();
  // Without a latency the ads are ready in the first frame, so a single Step is enough for the
  // test.
  options.settings.ad_init_latency_seconds = 0;
  auto services = engine::Services::Create(options, *stored);
  ASSERT_TRUE(services);
  engine::World world;
  services->Install(world);
  EXPECT_EQ(engine::Services::Of(world), services.get());
  bool socialStarted = false, adsStarted = false;
  services->Social().Start([&] {
    socialStarted = true;
    services->Social().ActivateApp();
  });
  services->Ads().Initialize(services->Settings().sdk_key,
                             [&](engine::ConsentDialogState) { adsStarted = true; });
  services->Metrics().SendEvent("video_ads_available",
                                {{"ad_type", std::string("rewarded")}, {"connection", 0}});
  // Callbacks must not run inside the calls that ask for them, and nothing is written to the
  // database before a frame has ended.
  EXPECT_FALSE(socialStarted);
  EXPECT_EQ(services->Outbox().CountAll(), 0);
  world.Step(1.0f / 60);
  EXPECT_TRUE(socialStarted);
  EXPECT_TRUE(adsStarted);
  // A second connection to the file sees only what has been committed, which proves that the
  // frame's end wrote the events.
  auto reopened = engine::EventOutbox::Open(engine::EventOutbox::FileIn(dir.path()));
  const auto events = reopened->List();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "video_ads_available");
  // This event was added by the callback during the frame and still belongs to that frame's
  // commit. It comes second because the metrics event was queued before the step.
  EXPECT_EQ(events[1].service, "social");
  EXPECT_EQ(events[0].install, services->GetAttribution().AttributionId());
  EXPECT_EQ(events[0].session, services->SessionId());
}

}  // namespace
