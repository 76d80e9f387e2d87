/*
 * Asks for ad readiness only on frames with pointerDown set, and logs only when the callback
 * reports earned.
 */
#include "game/monetization/TestRawarded.h"

#include "engine/core/Log.h"
#include "engine/input/InputState.h"
#include "engine/scene/World.h"
#include "game/monetization/AdsHelper.h"

void TestRawarded::Update() {
  if (!GetWorld().Input().pointerDown) return;
  if (!AdsHelper::IsRewardedReady("Test_Ad")) return;
  AdsHelper::ShowRewarded([](bool earned) {
    if (earned) engine::Log::Debug("Reward Work");
  });
}
