/*
 * Checks that haptic pulses reach both the service's own record and the output callback while the
 * service is enabled, and neither while it is disabled.
 */
#include <gtest/gtest.h>

#include "engine/platform/Haptics.h"
#include "engine/testing/TestWorld.h"

using namespace engine;

namespace {

TEST(HapticsTest, PulsesAreRecordedAndForwardedOnlyWhileSwitchedOn) {
  TestWorld tw;
  HapticsService& haptics = HapticsService::Of(tw.world());
  // Asking twice for the same world must give the same service, or settings and recorded pulses
  // would be split.
  EXPECT_EQ(&haptics, &HapticsService::Of(tw.world()));
  std::vector<HapticKind> device;
  haptics.SetOutput([&](HapticKind k) { device.push_back(k); });
  haptics.Light();
  haptics.Selection();
  haptics.SetEnabled(false);
  haptics.Heavy();
  haptics.Success();
  haptics.Failure();
  haptics.Medium();
  haptics.Vibrate();
  haptics.SetEnabled(true);
  // Shows that pulses requested while disabled are dropped, not queued for later.
  haptics.Vibrate();
  const std::vector<HapticKind> expected{HapticKind::Light, HapticKind::Selection, HapticKind::Vibrate};
  EXPECT_EQ(std::vector<HapticKind>(haptics.Pulses().begin(), haptics.Pulses().end()), expected);
  EXPECT_EQ(device, expected);
  EXPECT_EQ(haptics.PulseCount(), 3);
}

}  // namespace
