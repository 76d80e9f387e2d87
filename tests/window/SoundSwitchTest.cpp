// The window's sound switch (M) is kept in the player's stored settings for the next start.

#if defined(MC_HAS_WINDOW)

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/platform/StoredSettings.h"
#include "engine/scene/World.h"
#include "engine/window/SoundSwitch.h"
#include "support/TempDir.h"

namespace {

using namespace engine;

// Imitates restarts of the game by opening the same settings file again with a new World each
// time. A start hands the store to the world, then restores the switch from it; a toggle reaches
// the next start through Commit.
constexpr const char* kKey = "SoundEnabled";

TEST(SoundSwitch, TheSwitchIsKeptForTheNextStart) {
  test_support::TempDir dir;
  const auto file = dir.path() / "settings.db";
  {
    auto store = StoredSettings::Open(file);
    ASSERT_NE(store, nullptr);
    // Declared after the store, so it is destroyed first and its raw pointer to the store stays
    // valid.
    World world;
    world.SetSettings(store.get());
    SoundSwitch::Restore(world, kKey);
    EXPECT_TRUE(AudioSystem::Of(world).Enabled()) << "a new player hears the game";
    EXPECT_FALSE(SoundSwitch::Toggle(world, kKey));
    EXPECT_FALSE(AudioSystem::Of(world).Enabled());
    ASSERT_TRUE(store->Commit());
  }
  // The block above left the sound off, so the first pass expects false and toggles it on; the
  // second expects true.
  for (const bool expected : {false, true}) {
    // the next start, from the file on disk
    auto store = StoredSettings::Open(file);
    ASSERT_NE(store, nullptr);
    World world;
    world.SetSettings(store.get());
    SoundSwitch::Restore(world, kKey);
    EXPECT_EQ(AudioSystem::Of(world).Enabled(), expected);
    SoundSwitch::Toggle(world, kKey);
    ASSERT_TRUE(store->Commit());
  }
}

TEST(SoundSwitch, WithoutAKeyNothingIsStored) {
  auto store = StoredSettings::OpenInMemory();
  World world;
  world.SetSettings(store.get());
  SoundSwitch::Toggle(world, "");
  EXPECT_FALSE(AudioSystem::Of(world).Enabled());
  EXPECT_FALSE(store->HasKey(kKey));
}

}  // namespace

#endif
