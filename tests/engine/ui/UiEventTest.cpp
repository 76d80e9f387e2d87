/*
 * Plays pointer input into small interfaces and checks which element gets the press, the click or
 * the drag. Buttons count their clicks through an int handed to MakeButton, while PointerProbe
 * writes the events it receives into the fixture's list through a global pointer. Input only takes
 * effect when a frame runs, so the tests set the pointer, run a frame and then compare.
 * Coordinates are screen pixels on a 720x1280 screen, whose middle is (360, 640).
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace engine;
using namespace ui_test;

namespace {

// Where the probes write. It points at the running test's list and is null between tests, when
// probes write nothing.
std::vector<std::string>* gEvents = nullptr;

// Writes every pointer event it receives, prefixed with its object's name.
class PointerProbe : public Behaviour,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public DragHandler {
 public:
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }
  void OnBeginDrag(PointerEventData&) override { Note("begin"); }
  // The movement is cut to whole pixels, so a delta of (16, 5) reads "drag 16,5".
  void OnDrag(PointerEventData& e) override {
    Note("drag " + std::to_string(static_cast<int>(e.delta.x)) + "," +
         std::to_string(static_cast<int>(e.delta.y)));
  }
  void OnEndDrag(PointerEventData&) override { Note("end"); }

 private:
  void Note(const std::string& what) {
    if (gEvents) gEvents->push_back(GetGameObject().Name() + " " + what);
  }
};

class UiEventTest : public testing::Test {
 protected:
  void SetUp() override { gEvents = &events; }
  // Runs before the fixture's members are destroyed, so nothing is written to the list while the
  // world is torn down.
  void TearDown() override { gEvents = nullptr; }
  // Hands over the events noted since the last call and empties the list, so each comparison sees
  // only its own steps.
  std::vector<std::string> Take() {
    auto out = events;
    events.clear();
    return out;
  }
  // Declared before the world, so it is destroyed after it.
  std::vector<std::string> events;
  TestWorld tw;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(UiEventTest, ClickReachesTheTopmostButtonOnly) {
  GameObject* canvas = MakeCanvas(tw);
  int under = 0, over = 0, other = 0;
  MakeButton(canvas, "under", {0, 0}, {300, 300}, &under);
  MakeButton(canvas, "over", {0, 0}, {100, 100}, &over);  // a later sibling draws on top

  // Both buttons cover the middle of the screen, so only the drawing order decides.
  Tap(tw, {360, 640});
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
  // x = 480 is outside the small button (310 to 410) but inside the large one (210 to 510).
  Tap(tw, {360 + 120, 640});  // only the larger button is there
  EXPECT_EQ(under, 1);
  EXPECT_EQ(over, 1);

  // a canvas with a lower sort order is below, even when created later
  GameObject* back = MakeCanvas(tw, -1, "back");
  // Covers the whole screen, so it would take the tap if its canvas were on top.
  MakeButton(back, "other", {0, 0}, {720, 1280}, &other);
  Tap(tw, {360, 640});
  EXPECT_EQ(over, 2);
  EXPECT_EQ(other, 0);
  // Raises the whole canvas from -1 to 1, and the same tap now goes to its button instead.
  back->GetComponent<Canvas>()->SetSortOrder(1);
  Tap(tw, {360, 640});
  EXPECT_EQ(other, 1);
  EXPECT_EQ(over, 2);
}

// A pop-up inside a low canvas stays over a higher one when its own nested canvas overrides the order.
TEST_F(UiEventTest, ANestedCanvasThatOverridesTheOrderDrawsAndTakesThePointerAtItsOwnOrder) {
  // The orders are 10 for the outer canvas, 25 for the rival and 30 for the nested one, so the
  // nested canvas wins only if its own order counts.
  GameObject* screens = MakeCanvas(tw, 10, "screens");
  RectTransform* popUp = MakeRect(screens, "popUp", {0, 0}, {400, 400});
  int popUpClicks = 0, handClicks = 0;
  Button* accept = MakeButton(&popUp->GetGameObject(), "accept", {0, 0}, {200, 80}, &popUpClicks);
  GameObject* hands = MakeCanvas(tw, 25, "hands");
  MakeButton(hands, "hand", {0, 0}, {300, 300}, &handClicks);
  Canvas* nested = popUp->GetGameObject().AddComponent<Canvas>();
  // Has no effect on its own: until the override is set, the pop-up still sorts with the outer
  // canvas at 10.
  nested->SetSortOrder(30);

  Tap(tw, {360, 640});
  EXPECT_EQ(handClicks, 1) << "without the override the nested canvas is part of its outer one";
  EXPECT_EQ(popUpClicks, 0);

  nested->SetOverrideSorting(true);
  Tap(tw, {360, 640});
  EXPECT_EQ(popUpClicks, 1);
  EXPECT_EQ(handClicks, 1);
  UiSystem& ui = UiSystem::Of(tw.world());
  // Brings the element list up to date before it is read. The list is in drawing order, so its
  // last entry is on top.
  ui.Layout();
  const auto& drawn = ui.Elements();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().graphic, accept->GetGameObject().GetComponent<Image>()) << "drawn last, on top";
}

TEST_F(UiEventTest, ElementsThatAreNoRaycastTargetsLetThePointerThrough) {
  struct Case {
    const char* name;
    bool text;           // the cover is a text label instead of an image
    bool raycastTarget;  // of the cover
    bool groupBlocks;    // a canvas group on the cover blocks raycasts
    bool clicks;
  };
  const Case cases[] = {
      {"image, no raycast target", false, false, true, true},
      {"text, no raycast target", true, false, true, true},
      {"image under a group that lets the pointer through", false, true, false, true},
      {"image that is a raycast target", false, true, true, false},
      {"text that is a raycast target", true, true, true, false},
  };
  for (const Case& c : cases) {
    // A world of its own for each case, so covers and click counts do not carry over.
    TestWorld w;
    GameObject* canvas = MakeCanvas(w);
    int clicks = 0;
    MakeButton(canvas, "button", {0, 0}, {200, 80}, &clicks);
    // Made after the button, so it lies on top and hides all of it from the pointer unless it lets
    // the pointer through.
    RectTransform* cover = MakeRect(canvas, "cover", {0, 0}, {400, 400});
    // The cast gives both branches a common type. The label is left without text and still has to
    // stop the pointer when it is a raycast target.
    Graphic* g = c.text ? static_cast<Graphic*>(cover->GetGameObject().AddComponent<Text>())
                        : cover->GetGameObject().AddComponent<Image>();
    g->SetRaycastTarget(c.raycastTarget);
    // A group is added only to switch blocking off; the other cases have no group at all.
    if (!c.groupBlocks) cover->GetGameObject().AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    Tap(w, {360, 640});
    EXPECT_EQ(clicks, c.clicks ? 1 : 0) << c.name;
  }
}

// Each way of switching a button off has to stop both a tap and a direct Click(), and switching it
// back on has to restore the click.
TEST_F(UiEventTest, ButtonsThatTakeNoInputDoNotClick) {
  struct Case {
    const char* name;
    // Plain function pointers, which lambdas without captures convert to. The group case's enable
    // looks up the component its disable added, so disable has to run first.
    void (*disable)(Button&);
    void (*enable)(Button&);
  };
  const Case cases[] = {
      {"not interactable", [](Button& b) { b.SetInteractable(false); },
       [](Button& b) { b.SetInteractable(true); }},
      {"component disabled", [](Button& b) { b.SetEnabled(false); }, [](Button& b) { b.SetEnabled(true); }},
      {"group not interactable",
       [](Button& b) { b.GetGameObject().AddComponent<CanvasGroup>()->SetInteractable(false); },
       [](Button& b) { b.GetComponent<CanvasGroup>()->SetInteractable(true); }},
      {"object inactive", [](Button& b) { b.GetGameObject().SetActive(false); },
       [](Button& b) { b.GetGameObject().SetActive(true); }},
  };
  for (const Case& c : cases) {
    TestWorld w;
    GameObject* canvas = MakeCanvas(w);
    int clicks = 0;
    Button* b = MakeButton(canvas, "button", {0, 0}, {200, 80}, &clicks);
    c.disable(*b);
    Tap(w, {360, 640});
    b->Click();
    EXPECT_EQ(clicks, 0) << c.name;
    c.enable(*b);
    Tap(w, {360, 640});
    // Exactly one: the tap and the Click() made while it was disabled are dropped, not kept for
    // later.
    EXPECT_EQ(clicks, 1) << c.name;
  }
}

TEST_F(UiEventTest, StatePicturesFollowTheButtonState) {
  GameObject* canvas = MakeCanvas(tw);
  Button* b = MakeButton(canvas, "button", {0, 0}, {200, 80}, nullptr);
  auto* img = b->GetComponent<Image>();
  img->SetSprite("btn");
  b->SetPressedColor({0.5f, 0.5f, 0.5f, 1});
  b->SetDisabledColor({1, 1, 1, 0.25f});

  // The press changes the state only once the next frame has run.
  tw.PointerDown({360, 640});
  tw.Frames(1);
  EXPECT_EQ(b->CurrentState(), SelectionState::Pressed);
  EXPECT_EQ(img->StateTint(), Color(0.5f, 0.5f, 0.5f, 1));
  tw.PointerUp({360, 640});
  tw.Frames(1);
  EXPECT_EQ(img->StateTint(), Color::White());

  b->SetTransition(Transition::SpriteSwap);
  b->SetDisabledSprite("btn_off");
  // No frame runs between this and the checks, so the picture has to change at once. The tint
  // stays white although a disabled colour is set, because the transition now swaps sprites.
  b->SetInteractable(false);
  EXPECT_EQ(img->ActiveSprite(), "btn_off");
  EXPECT_EQ(img->StateTint(), Color::White());
  b->SetInteractable(true);
  // Back to the image's own sprite, which the swap did not overwrite.
  EXPECT_EQ(img->ActiveSprite(), "btn");
}

TEST_F(UiEventTest, ClickNeedsDownAndUpOverTheSameElement) {
  GameObject* canvas = MakeCanvas(tw);
  MakeImage(canvas, "a", {-200, 0}, {100, 100})->GetGameObject().AddComponent<PointerProbe>();
  MakeImage(canvas, "b", {200, 0}, {100, 100})->GetGameObject().AddComponent<PointerProbe>();
  // Puts the pointer over a (x from 110 to 210) a frame before the press.
  tw->Input().pointerPosition = {160, 640};
  tw.Frames(1);
  tw.PointerDown({160, 640});
  tw.Frames(1);
  tw.PointerUp({560, 640});  // released over b: a hears the release, nobody clicks
  tw.Frames(1);
  EXPECT_EQ(Take(), (Lines{"a down", "a up"}));

  tw.PointerDown({560, 640});  // a press and a release within one frame
  // Overrides the input left by PointerDown, so that the single frame sees both the press and the
  // release.
  tw->Input().pointerUp = true;
  tw->Input().pointerHeld = false;
  tw.Frames(1);
  EXPECT_EQ(Take(), (Lines{"b down", "b up", "b click"}));
}

TEST_F(UiEventTest, DragGoesToTheHandlerFoundAtThePress) {
  GameObject* canvas = MakeCanvas(tw);
  // The panel holds the probe and the icon inside it is what the pointer hits, so events have to
  // climb from the icon to the panel.
  RectTransform* panel = MakeRect(canvas, "panel", {0, 0}, {400, 400});
  panel->GetGameObject().AddComponent<PointerProbe>();
  MakeImage(&panel->GetGameObject(), "icon", {0, 0}, {50, 50});  // the hit element has no handler

  tw.PointerDown({360, 640});
  tw.Frames(1);
  tw.PointerMove({364, 640});  // below the drag threshold
  tw.Frames(1);
  tw.PointerMove({380, 645});
  tw.Frames(1);
  tw.PointerMove({380, 645});  // no movement: no drag event
  tw.Frames(1);
  tw.PointerMove({900, 645});  // beyond the element: the drag stays with it
  tw.Frames(1);
  tw.PointerUp({900, 645});
  tw.Frames(1);
  // The 4 pixels moved below the threshold appear in no drag event: the first delta is 380 - 364 =
  // 16 and the last 900 - 380 = 520. The release is heard before the end of the drag, and there is
  // no click.
  EXPECT_EQ(Take(), (Lines{"panel down", "panel begin", "panel drag 16,5", "panel drag 520,0", "panel up",
                           "panel end"}));
}

TEST_F(UiEventTest, PointerOverUi) {
  GameObject* canvas = MakeCanvas(tw);
  Image* img = MakeImage(canvas, "img", {0, 0}, {100, 100});
  EXPECT_FALSE(EventSystem::IsPointerOverUi(TestWorld().world())) << "a world without interface";
  tw.PointerMove({360, 640});
  tw.Frames(1);
  EXPECT_TRUE(EventSystem::IsPointerOverUi(tw.world()));
  EXPECT_EQ(EventSystem::Of(tw.world()).HoveredObject(), &img->GetGameObject());
  // Outside the image, which spans 310 to 410 across and 590 to 690 up.
  tw.PointerMove({10, 10});
  tw.Frames(1);
  EXPECT_FALSE(EventSystem::IsPointerOverUi(tw.world()));
  // Asks about a given point, so it is true although the pointer itself is at (10, 10).
  EXPECT_TRUE(EventSystem::Of(tw.world()).IsPointOverUi({400, 660}));
}
