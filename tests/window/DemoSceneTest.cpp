// The demo scene headless: its button reacts to a tap as the scene data says.
#include <gtest/gtest.h>

#include "engine/testing/TestWorld.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/TestPaths.h"

namespace {

using namespace engine;

// Loads the demo scene, taps the centre of its button and checks that the label's text and the
// icon's sprite change. The tap is a press and a release at one point, with a frame run after
// each, so the press can be checked alone before the release completes the click.
TEST(DemoScene, TappingTheButtonChangesTheLabelAndTheIcon) {
  TestWorld tw(WorldConfig{MC_TEST_ASSETS_DIR, 1});
  ASSERT_TRUE(tw.LoadScene("Demo"));
  tw.Frames(1);
  GameObject* button = tw->Find("Canvas/Button");
  auto* label = tw->Find("Canvas/Panel/Label")->GetComponent<Text>();
  auto* icon = tw->Find("Canvas/Panel/Icon")->GetComponent<Image>();
  ASSERT_TRUE(button && label && icon);
  const std::string before = label->GetText();
  const Vec2 at = button->GetComponent<RectTransform>()->ScreenRect().Center();
  tw.PointerDown(at);
  tw.Frames(1);
  EXPECT_EQ(label->GetText(), before) << "a press alone is no click";
  tw.PointerUp(at);
  tw.Frames(1);
  EXPECT_NE(label->GetText(), before);
  EXPECT_EQ(icon->Sprite(), "DemoStarLit");
}

}  // namespace
