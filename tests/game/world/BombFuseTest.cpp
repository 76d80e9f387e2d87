#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "engine/testing/TestWorld.h"
#include "game/world/BombFuse.h"
#include "support/TestPaths.h"

namespace {

// The win's bomb burns only once thrown, then goes off in its explosion and is gone.
TEST(BombFuseTest, AThrownBombGoesOffAfterItsFuse) {
  engine::TestWorld tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1});
  engine::Ref<engine::GameObject> bomb = tw.Spawn("ThrowBomb");
  ASSERT_TRUE(bomb);
  const float fuse = bomb->GetComponent<BombFuse>()->fuseSeconds;
  tw.Seconds(fuse + 0.5f);
  ASSERT_TRUE(bomb) << "a bomb still in the hand does not burn";
  EXPECT_EQ(tw->Find("SlingExplosion"), nullptr);
  auto* body = bomb->GetComponent<engine::Rigidbody>();
  body->SetUseGravity(false);
  body->SetKinematic(false);
  tw.Seconds(fuse - 0.1f);
  EXPECT_TRUE(bomb);
  tw.Seconds(0.2f);
  EXPECT_FALSE(bomb);
  EXPECT_NE(tw->Find("SlingExplosion"), nullptr);
}

}  // namespace
