#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "engine/platform/Profile.h"
#include "engine/platform/ProfileLock.h"
#include "engine/platform/StoredSettings.h"
#include "support/TempDir.h"

namespace {

// Every command that plays in a profile refuses one that another process owns, and leaves its store
// as it was: a second game on the same profile would overwrite the first one's progress.
TEST(ProfileOwner, EveryPlayingCommandRefusesAProfileInUse) {
  test_support::TempDir dir;
  const std::string profile = (dir.path() / "p").string();
  const std::string recording = (dir.path() / "game.rec").string();
  {
    auto store = engine::StoredSettings::Open(engine::SettingsFile(profile));
    ASSERT_NE(store, nullptr);
    store->SetInt("Gold", 777);
    store->Commit();
  }
  const auto owner = engine::ProfileLock::Acquire(profile);
  ASSERT_NE(owner, nullptr);
  const std::vector<std::vector<std::string>> commands = {
      {"sim", "--scene", "Level 1", "--profile", profile},
      {"sim", "--levels", "2", "--profile", profile},
      {"sim", "--scene", "Level 1", "--record", recording, "--profile", profile},
      {"run", "--seconds", "0.1", "--profile", profile},
  };
  for (const auto& args : commands) {
    std::ostringstream out, err;
    EXPECT_EQ(app::RunCli(args, out, err), 1) << args[1] << " " << args[2];
    EXPECT_NE(err.str().find("in use by another mergecrowd process (process " + std::to_string(getpid())),
              std::string::npos)
        << err.str();
    EXPECT_EQ(out.str(), "") << "nothing was played";
  }
  EXPECT_EQ(engine::StoredSettings::OpenReadOnly(engine::SettingsFile(profile))->GetInt("Gold"), 777);
}

}  // namespace
