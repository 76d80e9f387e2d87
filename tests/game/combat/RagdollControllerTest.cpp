/*
 * Checks the switch between animated and ragdoll physics on a model of two objects, and the
 * component that gives an animator its controller. The ragdoll tests reach a state either through
 * SetRagdoll or through needDisableAtStart while the scene loads. The result is read from the
 * engine components themselves: whether the animator and colliders are enabled and whether the
 * bodies are kinematic.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/TestWorld.h"
#include "game/combat/AnimationOverrideSystem.h"
#include "game/combat/RagdollController.h"
#include "support/TestPaths.h"

using engine::Json;

namespace {

// A model with a main body, collider and animator, and one limb with its own body and collider. The part
// lists are filled from the whole tree, so the main body and collider are parts too.
class RagdollTest : public testing::Test {
 protected:
  // The flag is spliced into the scene text, so it has to be written as the JSON words true or
  // false. The reference m points back at the Model object, whose Animator becomes the main one.
  RagdollController& Load(bool disableAtStart) {
    tw.LoadSceneJson(Json::parse(std::string(R"({"objects": [{"id": "m", "name": "Model", "components": [
        {"type": "Rigidbody"}, {"type": "BoxCollider"}, {"type": "Animator"},
        {"type": "RagdollController", "mainAnimator": {"ref": "m"}, "needDisableAtStart": )") +
                                 (disableAtStart ? "true" : "false") + R"(}],
        "children": [{"name": "Limb", "components": [{"type": "Rigidbody"}, {"type": "SphereCollider"}]}]}]})"));
    return *tw->Find("Model")->GetComponent<RagdollController>();
  }
  engine::GameObject& Model() { return *tw->Find("Model"); }
  engine::GameObject& Limb() { return *tw->Find("Model/Limb"); }
  engine::TestWorld tw;
};

TEST_F(RagdollTest, PartSettingsComeLastSoTheMainPartsEndAsParts) {
  // Ragdoll off means a running animator, kinematic bodies and disabled colliders; ragdoll on
  // reverses all of it. The main and limb columns agree in both rows because the main body and
  // collider are also in the part lists, and the part settings are written last.
  struct Case {
    bool ragdoll, animator, mainKinematic, mainCollider, limbKinematic, limbCollider;
  } cases[] = {{false, true, true, false, true, false}, {true, false, false, true, false, true}};
  RagdollController& ragdoll = Load(false);
  // Two of each: the body and box collider of Model, the body and sphere collider of Limb.
  EXPECT_EQ(ragdoll.rigidbodies.size(), 2u);
  EXPECT_EQ(ragdoll.colliders.size(), 2u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ragdoll);
    ragdoll.SetRagdoll(c.ragdoll);
    EXPECT_EQ(Model().GetComponent<engine::Animator>()->Enabled(), c.animator);
    EXPECT_EQ(Model().GetComponent<engine::Rigidbody>()->IsKinematic(), c.mainKinematic);
    EXPECT_EQ(Model().GetComponent<engine::BoxCollider>()->Enabled(), c.mainCollider);
    EXPECT_EQ(Limb().GetComponent<engine::Rigidbody>()->IsKinematic(), c.limbKinematic);
    EXPECT_EQ(Limb().GetComponent<engine::SphereCollider>()->Enabled(), c.limbCollider);
  }
}

// No frame is run and SetRagdoll is not called, so loading the scene must itself leave the model
// animated.
TEST_F(RagdollTest, CanStartAnimated) {
  Load(true);
  EXPECT_TRUE(Limb().GetComponent<engine::Rigidbody>()->IsKinematic());
  EXPECT_FALSE(Limb().GetComponent<engine::SphereCollider>()->Enabled());
  EXPECT_TRUE(Model().GetComponent<engine::Animator>()->Enabled());
}

TEST(AnimationOverrideSystemTest, SwapsTheControllerOnTheFirstFrame) {
  // Opened on the game's assets, since the controller is given in the scene by its asset name.
  engine::TestWorld tw(engine::WorldConfig{MC_TEST_ASSETS_DIR, 1});
  tw.LoadSceneJson(Json::parse(R"({"objects": [{"id": "m", "name": "Model", "components": [
      {"type": "Animator"}, {"type": "AnimationOverrideSystem", "overrideController": "Unit",
                             "animator": {"ref": "m"}}]}]})"));
  auto* animator = tw->Find("Model")->GetComponent<engine::Animator>();
  // The swap waits for the first frame, so code that reads the controller straight after loading
  // finds none.
  EXPECT_EQ(animator->Controller(), nullptr);
  tw.Frames(1);
  ASSERT_NE(animator->Controller(), nullptr);
  EXPECT_EQ(animator->Controller()->name, "Unit");
}

}  // namespace
