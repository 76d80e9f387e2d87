#include "engine/physics/Rope.h"

#include <gtest/gtest.h>

#include "engine/render/LineRenderer.h"
#include "engine/scene/Transform.h"
#include "engine/testing/TestWorld.h"

using engine::Json;
using engine::Vec3;

namespace {

class RopeTest : public testing::Test {
 protected:
  // The extra text is pasted into the Rope component after its attachments, so it has to start
  // with a comma.
  engine::Rope& Load(const char* extra = "") {
    tw.LoadSceneJson(Json::parse(std::string(R"({"objects": [
        {"id": "a", "name": "PostA", "position": [-1, 2, 0]},
        {"id": "m", "name": "Pocket", "position": [0, 2, 0]},
        {"id": "b", "name": "PostB", "position": [1, 2, 0]},
        {"name": "Band", "components": [{"type": "LineRenderer"},
          {"type": "Rope", "segments": 4, "attachments": [{"ref": "a"}, {"ref": "m"}, {"ref": "b"}])") +
                                 extra + "}]}]}"));
    return *tw->Find("Band")->GetComponent<engine::Rope>();
  }
  engine::TestWorld tw;
};

TEST_F(RopeTest, HangsBetweenItsAttachmentsAndSags) {
  engine::Rope& rope = Load(R"(, "stiffness": 0.2)");
  // Two spans of 4 segments share the middle node: 2 * 4 + 1 = 9, with the attachments at nodes 0,
  // 4 and 8.
  ASSERT_EQ(rope.NodeCount(), 9u);
  tw.Seconds(1.0f);
  EXPECT_NEAR(glm::length(rope.NodePosition(0) - Vec3(-1, 2, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(rope.NodePosition(4) - Vec3(0, 2, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(rope.NodePosition(8) - Vec3(1, 2, 0)), 0.0f, 1e-4f);
  EXPECT_LT(rope.NodePosition(2).y, 1.99f);  // a free point between two pinned ones hangs lower
  auto* line = tw->Find("Band")->GetComponent<engine::LineRenderer>();
  ASSERT_EQ(line->PositionCount(), 9);
  EXPECT_EQ(line->GetPosition(2), rope.NodePosition(2));
}

TEST_F(RopeTest, PulledAttachmentDragsTheRopeAlong) {
  engine::Rope& rope = Load(R"(, "useGravity": false)");
  tw->Find("Pocket")->GetTransform().SetPosition({0, 2, -2});
  tw.Seconds(1.0f);
  EXPECT_NEAR(glm::length(rope.NodePosition(rope.AttachedNode(1)) - Vec3(0, 2, -2)), 0.0f, 1e-4f);
  // the free points between a post and the pocket are drawn back towards the pull
  EXPECT_LT(rope.NodePosition(2).z, -0.5f);
  EXPECT_GT(rope.NodePosition(2).z, -2.0f);
  // Each half must span at least sqrt(1 + 4), about 2.24, so the total is near 4.47 or more.
  EXPECT_GT(rope.CurrentLength(), 4.0f);  // stretched beyond its rest length of 2
}

TEST_F(RopeTest, FewerThanTwoAttachmentsMakeNoRope) {
  tw.LoadSceneJson(Json::parse(R"({"objects": [{"id": "a", "name": "A"},
      {"name": "Band", "components": [{"type": "Rope", "attachments": [{"ref": "a"}]}]}]})"));
  engine::Rope& rope = *tw->Find("Band")->GetComponent<engine::Rope>();
  tw.Frames(5);
  // Frames have run by now, so updating a rope without nodes is covered too.
  EXPECT_EQ(rope.NodeCount(), 0u);
}

}  // namespace
