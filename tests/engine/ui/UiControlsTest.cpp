/*
 * Tests the slider, joystick, text and input field inside a small test world with scripted pointer
 * and keyboard input. A test builds a control from rectangles on a canvas, sets the input, runs a
 * frame so that the UI handles it, and then reads the control's state. Expected positions follow
 * from a canvas centred at (360, 640). Change and end-of-edit listeners collect what they receive,
 * so missing or extra notifications show up too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace engine;
using namespace ui_test;

namespace {

// A slider 400 units wide at the centre, with a fill area and a handle area as its children.
struct SliderKit {
  Slider* slider;
  RectTransform* fill;
  RectTransform* handle;
};

// Both areas are anchored to the corners of the slider with no extra size, so they cover it fully.
// The slider can then place fill and handle by anchors that are fractions of its width.
SliderKit MakeSlider(GameObject* canvas) {
  RectTransform* root = MakeRect(canvas, "slider", {0, 0}, {400, 40});
  RectTransform* fillArea = MakeRect(&root->GetGameObject(), "fillArea", {0, 0}, {0, 0});
  fillArea->SetAnchors({0, 0}, {1, 1});
  RectTransform* fill = MakeRect(&fillArea->GetGameObject(), "fill", {0, 0}, {0, 0});
  fill->GetGameObject().AddComponent<Image>();
  RectTransform* handleArea = MakeRect(&root->GetGameObject(), "handleArea", {0, 0}, {0, 0});
  handleArea->SetAnchors({0, 0}, {1, 1});
  RectTransform* handle = MakeRect(&handleArea->GetGameObject(), "handle", {0, 0}, {20, 40});
  handle->GetGameObject().AddComponent<Image>();
  root->GetGameObject().AddComponent<Image>();
  Slider* s = root->GetGameObject().AddComponent<Slider>();
  s->SetFillRect(fill);
  s->SetHandleRect(handle);
  return {s, fill, handle};
}

}  // namespace

TEST(UiControlsTest, SliderValueClampsAndNotifies) {
  TestWorld tw;
  SliderKit k = MakeSlider(MakeCanvas(tw));
  Slider* s = k.slider;
  std::vector<float> seen;
  Subscription listener = s->OnValueChanged().AddListener([&](float v) { seen.push_back(v); });
  s->SetMaxValue(10);
  // Raises the value from 0 to the new minimum, which is the first 2 in the list of notifications
  // below.
  s->SetMinValue(2);
  struct Case {
    float set;
    bool whole;
    float expected;
  };
  const Case cases[] = {
      {12, false, 10}, {-3, false, 2}, {3.6f, false, 3.6f}, {3.6f, true, 4}, {7.2f, true, 7}};
  for (const Case& c : cases) {
    s->SetWholeNumbers(c.whole);
    s->SetValue(c.set);
    EXPECT_FLOAT_EQ(s->Value(), c.expected) << "set " << c.set;
  }
  // One entry per real change. Whole numbers turn 3.6 into 4 and 7.2 into 7, and the switch to
  // whole numbers adds no second entry for the 4.
  EXPECT_EQ(seen, (std::vector<float>{2, 10, 2, 3.6f, 4, 7}));
  s->SetValue(7);  // unchanged: no notification
  s->SetMaxValue(5);
  EXPECT_FLOAT_EQ(s->Value(), 5) << "a lower maximum pulls the value in";
  EXPECT_EQ(seen.back(), 5);
  // The value still goes through rounding, 3.5 to 4, but the listener hears nothing and its last
  // entry stays 5.
  s->SetValueWithoutNotify(3.5f);
  EXPECT_EQ(seen.back(), 5);
  EXPECT_FLOAT_EQ(s->Value(), 4);  // whole numbers
  // fill and handle show the value: (4 - 2) / (5 - 2)
  EXPECT_NEAR(k.fill->AnchorMax().x, 2.0f / 3.0f, 1e-5f);
  EXPECT_EQ(k.fill->AnchorMin().x, 0.0f);
  EXPECT_NEAR(k.handle->AnchorMin().x, 2.0f / 3.0f, 1e-5f);
}

TEST(UiControlsTest, SliderFollowsThePointer) {
  TestWorld tw;
  SliderKit k = MakeSlider(MakeCanvas(tw));
  k.slider->SetMaxValue(10);
  // The slider is centred at x = 360 and 400 wide, so its left edge is at 160.
  tw.PointerDown({160 + 100, 640});  // a quarter across the 400 wide slider
  tw.Frames(1);
  EXPECT_NEAR(k.slider->Value(), 2.5f, 1e-4f);
  tw.PointerMove({160 + 300, 650});
  tw.Frames(1);
  EXPECT_NEAR(k.slider->Value(), 7.5f, 1e-4f);
  // The pointer is far outside the slider but still held down, so the drag goes on and the value
  // stops at the maximum.
  tw.PointerMove({2000, 650});
  tw.Frames(1);
  EXPECT_FLOAT_EQ(k.slider->Value(), 10);
  tw.PointerUp({2000, 650});
  tw.Frames(1);
  // Turned around, the same press is three quarters of the way from the right edge. The fill now
  // reaches from 0.25 to the right end.
  k.slider->SetDirection(SliderDirection::RightToLeft);
  tw.PointerDown({160 + 100, 640});
  tw.Frames(1);
  EXPECT_NEAR(k.slider->Value(), 7.5f, 1e-4f);
  EXPECT_NEAR(k.fill->AnchorMin().x, 0.25f, 1e-5f);
  EXPECT_EQ(k.fill->AnchorMax().x, 1.0f);
}

TEST(UiControlsTest, JoystickValues) {
  struct Case {
    const char* name;
    JoystickType type;
    Vec2 press;  // where the finger goes down
    Vec2 drag;   // then moves by
    Vec2 expected;
  };
  // the background is 200 units wide at (200, 300): a finger 100 units from its centre gives 1
  const Vec2 centre{200, 300};
  // The drag of (300, 400) is 500 long and is cut to length 1 with its direction kept, which gives
  // (0.6, 0.8). The row pressed off centre shows that a fixed stick answers to the press alone: 50
  // of 100 units to the left is -0.5.
  const Case cases[] = {
      {"fixed, right edge", JoystickType::Fixed, centre, {100, 0}, {1, 0}},
      {"fixed, half up", JoystickType::Fixed, centre, {0, 50}, {0, 0.5f}},
      {"fixed, past the edge", JoystickType::Fixed, centre, {300, 400}, {0.6f, 0.8f}},
      {"fixed, pressed off centre", JoystickType::Fixed, centre + Vec2(-50, 0), {0, 0}, {-0.5f, 0}},
      {"floating, centred where the finger went down", JoystickType::Floating, {500, 900}, {0, 0}, {0, 0}},
      {"floating, then down", JoystickType::Floating, {500, 900}, {0, -100}, {0, -1}},
  };
  for (const Case& c : cases) {
    TestWorld tw;
    GameObject* canvas = MakeCanvas(tw);
    // the whole screen takes the touches; the stick sits in it
    RectTransform* area = MakeRect(canvas, "area", {0, 0}, {0, 0});
    area->SetAnchors({0, 0}, {1, 1});
    area->GetGameObject().AddComponent<Image>()->SetColor(Color::Clear());
    RectTransform* bg = MakeRect(&area->GetGameObject(), "background", centre, {200, 200}, {0, 0});
    RectTransform* handle = MakeRect(&bg->GetGameObject(), "handle", {0, 0}, {80, 80});
    auto* stick = area->GetGameObject().AddComponent<Joystick>();
    stick->SetType(c.type);
    stick->SetBackground(bg);
    stick->SetHandle(handle);

    tw.PointerDown(c.press);
    tw.Frames(1);
    // A floating stick moves its background under the finger, so a press without a drag has to
    // read as zero.
    if (c.type != JoystickType::Fixed) {
      EXPECT_NEAR(bg->ScreenPosition().x, c.press.x, 1e-3f) << c.name;
      EXPECT_NEAR(bg->ScreenPosition().y, c.press.y, 1e-3f) << c.name;
    }
    tw.PointerMove(c.press + c.drag);
    tw.Frames(1);
    EXPECT_NEAR(stick->Horizontal(), c.expected.x, 1e-4f) << c.name;
    EXPECT_NEAR(stick->Vertical(), c.expected.y, 1e-4f) << c.name;
    // The handle sits at the direction times the radius of 100 units, so it stays within the
    // background even when the finger is beyond it.
    EXPECT_NEAR(handle->AnchoredPosition().x, c.expected.x * 100, 1e-2f) << c.name;
    EXPECT_NEAR(handle->AnchoredPosition().y, c.expected.y * 100, 1e-2f) << c.name;
    tw.PointerUp(c.press + c.drag);
    tw.Frames(1);
    // Letting go returns both the direction and the handle to the centre.
    EXPECT_EQ(stick->Direction(), Vec2(0.0f)) << c.name;
    EXPECT_EQ(handle->AnchoredPosition(), Vec2(0.0f)) << c.name;
  }
}

TEST(UiControlsTest, JoystickDeadZoneAxesAndDynamicBackground) {
  TestWorld tw;
  GameObject* canvas = MakeCanvas(tw);
  RectTransform* bg = MakeRect(canvas, "background", {0, 0}, {200, 200});
  bg->GetGameObject().AddComponent<Image>();
  auto* stick = bg->GetGameObject().AddComponent<Joystick>();
  stick->SetBackground(bg);
  stick->SetDeadZone(0.2f);
  stick->SetAxes(AxisOptions::Horizontal);
  tw.PointerDown({360, 640});
  tw.Frames(1);
  tw.PointerMove({360 + 15, 640 + 90});
  tw.Frames(1);
  EXPECT_EQ(stick->Direction(), Vec2(0.0f)) << "0.15 across is inside the dead zone; up does not count";
  tw.PointerMove({360 + 60, 640 + 90});
  tw.Frames(1);
  // The value outside the dead zone is not rescaled: 60 of 100 units gives 0.6, although the dead
  // zone takes up the first 0.2.
  EXPECT_NEAR(stick->Horizontal(), 0.6f, 1e-4f);
  EXPECT_EQ(stick->Vertical(), 0.0f);
  tw.PointerUp({420, 730});
  tw.Frames(1);

  stick->SetAxes(AxisOptions::Both);
  stick->SetDeadZone(0);
  stick->SetType(JoystickType::Dynamic);
  tw.PointerDown({360, 640});
  tw.Frames(1);
  tw.PointerMove({360 + 300, 640});  // three radii out: the background follows to one radius behind
  tw.Frames(1);
  EXPECT_NEAR(stick->Horizontal(), 1.0f, 1e-4f);
  // The finger is at 660 and the radius is 100, so the background centre ends at 560, a shift of
  // 200.
  EXPECT_NEAR(bg->ScreenPosition().x, 360 + 200, 1e-3f);
}

TEST(UiControlsTest, TextPreferredWidthGrowsWithTheString) {
  TestWorld tw;
  GameObject* canvas = MakeCanvas(tw);
  Text* t = MakeRect(canvas, "label", {0, 0}, {100, 30})->GetGameObject().AddComponent<Text>();
  t->SetFontSize(20);
  // Starts below zero so that the empty string passes the first comparison even with a width of 0.
  float last = -1;
  for (const char* s : {"", "1", "12", "123", "123 X", "123 XW"}) {
    t->SetText(s);
    EXPECT_GT(t->PreferredWidth(), last) << s;
    last = t->PreferredWidth();
  }
  t->SetText("iiii");
  const float narrow = t->PreferredWidth();
  t->SetText("WWWW");
  EXPECT_GT(t->PreferredWidth(), 3 * narrow) << "glyphs have their own widths";
  // Width of one W as a fraction of the font size.
  const float average = t->PreferredWidth() / 4 / 20;
  EXPECT_GT(average, 0.9f);
  t->SetText("Hello");
  // The five numbers belong to the letters of Hello in order, in units of 1/2048 of the font size.
  // They add up to 5191, so the width is about 2.53 times the font size.
  EXPECT_NEAR(t->PreferredWidth() / 20, (1540 + 1260 + 569 + 569 + 1253) / 2048.0f, 1e-4f);
  t->SetText("Hello\nHi");
  EXPECT_NEAR(t->PreferredWidth() / 20, (1540 + 1260 + 569 + 569 + 1253) / 2048.0f, 1e-4f)
      << "the widest line";
  EXPECT_GT(t->PreferredHeight(), 2 * 20);

  // a window installs its own measurer
  struct Fixed : TextMeasurer {
    // Gives each byte the full font size as its width, which makes the result easy to predict.
    float LineWidth(std::string_view line, std::string_view, FontStyle, float size) const override {
      return static_cast<float>(line.size()) * size;
    }
    float LineHeight(std::string_view, FontStyle, float size) const override { return size; }
  };
  // Set on the world's UI system after the text was made, so a width measured earlier must not be
  // reused.
  UiSystem::Of(tw.world()).SetTextMeasurer(std::make_shared<Fixed>());
  // The text is still "Hello\nHi", and its widest line has five characters.
  EXPECT_EQ(t->PreferredWidth(), 5 * 20);
}

TEST(UiControlsTest, InputFieldTakesTypedTextWhileFocused) {
  TestWorld tw;
  GameObject* canvas = MakeCanvas(tw);
  RectTransform* box = MakeRect(canvas, "field", {0, 0}, {300, 60});
  box->GetGameObject().AddComponent<Image>();
  Text* shown =
      MakeRect(&box->GetGameObject(), "text", {0, 0}, {280, 50})->GetGameObject().AddComponent<Text>();
  Text* hint =
      MakeRect(&box->GetGameObject(), "hint", {0, 0}, {280, 50})->GetGameObject().AddComponent<Text>();
  auto* field = box->GetGameObject().AddComponent<InputField>();
  field->SetTextComponent(shown);
  field->SetPlaceholder(hint);
  field->SetContentType(ContentType::IntegerNumber);
  field->SetCharacterLimit(3);
  std::vector<std::string> ended;
  Subscription listener = field->OnEndEdit().AddListener([&](const std::string& s) { ended.push_back(s); });

  // Typed text arrives through the world's input and is handled in the next frame.
  tw->Input().textInput = "7";
  tw.Frames(1);
  EXPECT_EQ(field->GetText(), "") << "no focus, no typing";
  EXPECT_TRUE(hint->Enabled());

  Tap(tw, {360, 640});
  EXPECT_TRUE(field->IsFocused());
  EXPECT_TRUE(EventSystem::Of(tw.world()).WantsTextInput());
  tw->Input().textInput = "1a-2";
  tw.Frames(1);
  EXPECT_EQ(field->GetText(), "12") << "digits only, a minus only first";
  // The field holds "12" and has room for one more character, so the 3 is taken and the rest is
  // dropped.
  tw->Input().textInput = "3456";
  tw.Frames(1);
  EXPECT_EQ(field->GetText(), "123") << "three characters at most";
  EXPECT_EQ(shown->GetText(), "123");
  EXPECT_FALSE(hint->Enabled());
  // Two backspaces in one frame remove two characters, from "123" to "1".
  tw->Input().backspaces = 2;
  tw.Frames(1);
  EXPECT_EQ(field->GetText(), "1");
  // Submitting ends the edit: focus is lost and the listener gets the final text once.
  tw->Input().submit = true;
  tw.Frames(1);
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ended, std::vector<std::string>{"1"});

  Tap(tw, {360, 640});
  // The field covers 300 by 60 units around the centre, so this tap is well outside it. Losing
  // focus this way reports the end of the edit too, which makes the second entry.
  Tap(tw, {20, 20});  // a press elsewhere ends the edit
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ended.size(), 2u);
}
