/*
 * Loads whole screens from JSON and checks that the calls bound in the data to a button's click or
 * a slider's change reach real component methods. The fixture registers a probe component together
 * with the methods data may call, and this has to happen before a scene that names them is loaded.
 * The first test taps and slides, then reads what the probe recorded. The second loads one faulty
 * call per world and inspects the first error reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/SceneManager.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace engine;
using namespace ui_test;

namespace {

// A screen controller whose methods the interface calls from data.
class ScreenProbe : public Behaviour {
 public:
  int restarts = 0;
  // Starts at a value the tests never send, so a call that did not arrive cannot pass for one that
  // did.
  float lastValue = -1;
  std::string lastLabel;
  void Restart() { ++restarts; }
  void SetVolume(float v) { lastValue = v; }
  void SetLabel(std::string s) { lastLabel = std::move(s); }
};

class UiDataTest : public testing::Test {
 protected:
  // Runs before each test. The type name given here is the one the JSON uses both as a component
  // type and as the "component" of a bound call.
  void SetUp() override {
    TypeRegistry::Get().Register<ScreenProbe>("UiDataScreenProbe");
    auto& actions = UiActions::Get();
    // The unknown-method message expected in BadCallsAreReportedWithTheirPath lists the names in
    // this order.
    actions.Register<ScreenProbe>("Restart", &ScreenProbe::Restart);
    actions.Register<ScreenProbe>("SetVolume", &ScreenProbe::SetVolume);
    actions.Register<ScreenProbe>("SetLabel", &ScreenProbe::SetLabel);
  }
  TestWorld tw;
};

// The "id" values are what the "ref" targets point at. Popup starts inactive so that the bound
// SetActive call has a visible effect, and the Restart button carries three calls so that one
// click can be checked in three places.
const char* kScreen = R"({"objects": [
  {"id": "ui", "name": "UI", "components": [{"type": "UiDataScreenProbe"}]},
  {"id": "popup", "name": "Popup", "active": false},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortOrder": 3}],
   "children": [
     {"name": "Restart", "components": [
        {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
         "anchoredPosition": [-20, -20], "sizeDelta": [100, 50]},
        {"type": "Image", "sprite": "restart", "color": "#ff000080"},
        {"type": "Button", "transition": "SpriteSwap", "pressedSprite": "restart_down",
         "onClick": [{"target": {"ref": "ui"}, "component": "UiDataScreenProbe", "method": "Restart"},
                     {"target": {"ref": "popup"}, "method": "SetActive", "arg": true},
                     {"target": {"ref": "ui"}, "component": "UiDataScreenProbe", "method": "SetLabel",
                      "arg": "restarted"}]}]},
     {"name": "Volume", "components": [
        {"type": "RectTransform", "sizeDelta": [400, 40]},
        {"type": "Image"},
        {"type": "Slider", "maxValue": 10, "value": 4, "wholeNumbers": true,
         "onValueChanged": [{"target": {"ref": "ui"}, "component": "UiDataScreenProbe", "method": "SetVolume"}]}]}
   ]}
]})";

}  // namespace

TEST_F(UiDataTest, ScreensFromDataCallTheirBoundMethods) {
  std::vector<DataError> errors;
  ASSERT_NE(tw.LoadSceneJson(Json::parse(kScreen), "Screen", LoadSceneMode::Single, &errors), nullptr);
  // The streamed message is only evaluated when the assertion fails, so front() is not called on
  // an empty list.
  ASSERT_TRUE(errors.empty()) << errors.front().ToString();
  GameObject* restart = tw->Find("Canvas/Restart");
  ASSERT_NE(restart, nullptr);
  // Anchor and pivot are both the top right corner of the 720x1280 screen: x = 720 - 20 - 100 =
  // 600 and y = 1280 - 20 - 50 = 1210.
  ExpectRect(restart->GetComponent<RectTransform>()->ScreenRect(), 600, 1210, 100, 50, "restart");
  // The last two hex digits of the colour, 80, are the alpha: 128 of 255.
  EXPECT_NEAR(restart->GetComponent<Image>()->Alpha(), 128 / 255.0f, 1e-6f);

  auto* probe = tw->Find("UI")->GetComponent<ScreenProbe>();
  // The middle of the button's rectangle: 600 + 50 and 1210 + 25.
  Tap(tw, {650, 1235});
  EXPECT_EQ(probe->restarts, 1);
  EXPECT_EQ(probe->lastLabel, "restarted");
  bool popupActive = false;
  // Reads the object's own active flag. The result starts as false, so a Popup that is not found
  // fails the test too.
  tw->ForEachObject([&](GameObject& go) {
    if (go.Name() == "Popup") popupActive = go.ActiveSelf();
  });
  EXPECT_TRUE(popupActive);

  // the slider passes its value to the bound method; listeners added in code come after
  auto* slider = tw->Find("Canvas/Volume")->GetComponent<Slider>();
  EXPECT_FLOAT_EQ(slider->Value(), 4);
  std::vector<float> order;
  // Notes 1 when the probe already holds the value being announced, which proves that the bound
  // call ran before this listener.
  Subscription listener = slider->OnValueChanged().AddListener(
      [&](float v) { order.push_back(probe->lastValue == v ? 1.0f : 0.0f); });
  // The slider has wholeNumbers set, so 7.4 becomes 7 before anyone is told.
  slider->SetValue(7.4f);
  EXPECT_FLOAT_EQ(probe->lastValue, 7);
  EXPECT_EQ(order, std::vector<float>{1.0f});
  // Only the listener added in code goes: the probe still gets the 2, while order keeps its single
  // entry.
  slider->OnValueChanged().RemoveAllListeners();
  slider->SetValue(2);
  EXPECT_FLOAT_EQ(probe->lastValue, 2) << "the bound call stays";
  EXPECT_EQ(order.size(), 1u);

  // copies keep the bound calls
  GameObject* copy = tw->Instantiate(*restart, restart->GetTransform().Parent());
  // The copied button still calls the probe on the original UI object, so the count goes from 1 to
  // 2.
  copy->GetComponent<Button>()->Click();
  EXPECT_EQ(probe->restarts, 2);
}

TEST_F(UiDataTest, BadCallsAreReportedWithTheirPath) {
  // One entry for the onClick list, and a part of the message it has to produce.
  struct Case {
    const char* call;
    const char* message;
  };
  const Case cases[] = {
      {R"({"target": {"ref": "ui"}, "component": "UiDataScreenProbe", "method": "Restrat"})",
       "has no method \"Restrat\" that data may call (known: Restart, SetVolume, SetLabel)"},
      {R"({"target": {"ref": "ui"}, "component": "NoSuchType", "method": "Restart"})",
       "unknown component type \"NoSuchType\""},
      {R"({"target": {"ref": "ui"}, "component": "UiDataScreenProbe", "method": "SetVolume"})",
       "takes a number and this event passes nothing"},
      {R"({"target": {"ref": "ui"}, "component": "UiDataScreenProbe", "method": "Restart", "arg": 1})",
       "takes no argument"},
      {R"({"component": "UiDataScreenProbe", "method": "Restart"})", "missing \"target\""},
  };
  for (const Case& c : cases) {
    // Puts the call into an otherwise valid scene, so the call is what the error is about. The
    // closing brackets end, in turn, the onClick list, the button, B's components, B, the object
    // list and the scene.
    const std::string scene =
        std::string(R"({"objects": [{"id": "ui", "components": [{"type": "UiDataScreenProbe"}]},
      {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": [)") +
        c.call + "]}]}]}";
    std::vector<DataError> errors;
    TestWorld w;
    w.LoadSceneJson(Json::parse(scene), "Bad", LoadSceneMode::Single, &errors);
    // Stops here when nothing was reported, because the next line reads the first error.
    ASSERT_FALSE(errors.empty()) << c.call;
    const std::string all = errors.front().ToString();
    EXPECT_NE(all.find(c.message), std::string::npos) << all;
    // The text also has to name the event that holds the faulty call.
    EXPECT_NE(all.find("onClick"), std::string::npos) << all;
  }
}
