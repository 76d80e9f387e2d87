/*
 * Checks the numbers behind the interface layout: the canvas scale, the rectangles that anchors,
 * pivots and transforms give, the drawing order and the fitted text size. Expected values are
 * worked out by hand in screen pixels with y growing upwards, mostly for a 720x1280 reference.
 * Many checks read a value right after setting it, without running a frame, and so also require
 * that the change is seen at once. The tween tests do run frames, and compare values and the
 * number of whole layouts along the way.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTweens.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace engine;
using namespace ui_test;

TEST(UiLayoutTest, ScaleFactorFromTheReferenceResolution) {
  const Vec2 ref{720, 1280};
  struct Case {
    Vec2 screen;
    ScreenMatchMode mode;
    float match;
    float expected;
  };
  // On 1080x2340 the width ratio is 1080 / 720 = 1.5 and the height ratio 2340 / 1280 = 1.828.
  // Match 0 takes the first, 1 the second and 0.5 their geometric mean, about 1.656. Expand takes
  // the smaller ratio and Shrink the larger, whatever the match is.
  const Case cases[] = {
      {{720, 1280}, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.0f},
      {{1080, 2340}, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1.5f},
      {{1080, 2340}, ScreenMatchMode::MatchWidthOrHeight, 1.0f, 2340.0f / 1280.0f},
      {{1080, 2340}, ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(1.5f * 2340.0f / 1280.0f)},
      {{1080, 2340}, ScreenMatchMode::Expand, 0.5f, 1.5f},
      {{1080, 2340}, ScreenMatchMode::Shrink, 0.5f, 2340.0f / 1280.0f},
      {{1440, 1280}, ScreenMatchMode::Expand, 0.5f, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Canvas::ComputeScaleFactor(c.screen, ref, c.mode, c.match), c.expected, 1e-5f)
        << c.screen.x << "x" << c.screen.y << " mode " << static_cast<int>(c.mode) << " match " << c.match;
  // one canvas taken through the cases in turn (and back to the first): its factor follows each
  // change of the screen, the mode or the match, and its size is the screen over it
  TestWorld tw;
  Canvas* canvas = MakeCanvas(tw)->GetComponent<Canvas>();
  canvas->SetReferenceResolution(ref);
  // Ending on the first case again shows that no factor from an earlier screen or mode is kept.
  for (const Case& c : {cases[0], cases[1], cases[2], cases[3], cases[4], cases[5], cases[6], cases[0]}) {
    tw->Input().screenSize = c.screen;
    canvas->SetMatchMode(c.mode);
    canvas->SetMatchWidthOrHeight(c.match);
    const float want = Canvas::ComputeScaleFactor(c.screen, ref, c.mode, c.match);
    // Compared exactly: the canvas has to give the same bits as the static function does for the
    // same input.
    EXPECT_EQ(canvas->ScaleFactor(), want)
        << c.screen.x << "x" << c.screen.y << " mode " << static_cast<int>(c.mode);
    EXPECT_EQ(canvas->Size(), c.screen / want);
  }
}

TEST(UiLayoutTest, AnchorsAndPivotGiveTheScreenRect) {
  // Positions and sizes are in canvas units. Where the two anchors differ on an axis, sizeDelta is
  // added to the distance between them, so the strip's -40 makes it 720 - 40 = 680 wide.
  struct Element {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, pos, sizeDelta;
  };
  const Element elements[] = {
      {"top right", {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50}},
      {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-40, 200}},
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}},
  };
  const float s = std::sqrt(1.5f * 2340.0f / 1280.0f);  // match 0.5 on 1080x2340
  struct Case {
    Vec2 screen;
    float match;
    // In the order of the elements above.
    Rect expected[3];
  };
  // At scale 1.5 the top right element starts at x = (720 - 120) * 1.5 = 900 and y = (1560 - 70) *
  // 1.5 = 2235. In the last case the canvas is 1080 / s units wide, so offsets from the right or
  // top edge come out as 1080 or 2340 minus the offset times s.
  const Case cases[] = {
      {{720, 1280}, 0.5f, {{600, 1210, 100, 50}, {20, 10, 680, 200}, {260, 590, 200, 100}}},
      // matching the width: scale 1.5, the canvas is 720 x 1560 units
      {{1080, 2340}, 0.0f, {{900, 2235, 150, 75}, {30, 15, 1020, 300}, {390, 1095, 300, 150}}},
      {{1080, 2340},
       0.5f,
       {{1080 - 120 * s, 2340 - 70 * s, 100 * s, 50 * s},
        {20 * s, 10 * s, 1080 - 40 * s, 200 * s},
        {540 - 100 * s, 1170 - 50 * s, 200 * s, 100 * s}}},
  };
  for (const Case& c : cases) {
    TestWorld tw;
    tw->Input().screenSize = c.screen;
    GameObject* canvas = MakeCanvas(tw);
    canvas->GetComponent<Canvas>()->SetMatchWidthOrHeight(c.match);
    for (int i = 0; i < 3; ++i) {
      const Element& e = elements[i];
      RectTransform* rt = MakeRect(canvas, e.name, e.pos, e.sizeDelta);
      // The element is made first and anchored afterwards, so the rectangle read below has to
      // follow both setters.
      rt->SetAnchors(e.anchorMin, e.anchorMax);
      rt->SetPivot(e.pivot);
      ExpectRect(rt->ScreenRect(), c.expected[i].x, c.expected[i].y, c.expected[i].width,
                 c.expected[i].height, e.name, 1e-2f);
    }
  }
}

TEST(UiLayoutTest, TransformScaleAndRotationApplyAboutThePivot) {
  TestWorld tw;
  GameObject* canvas = MakeCanvas(tw);
  RectTransform* panel = MakeRect(canvas, "panel", {0, 0}, {200, 100});
  // Hangs from the panel's lower left corner, which is at (260, 590), so its own corner is at
  // (270, 595).
  RectTransform* child = MakeRect(&panel->GetGameObject(), "child", {10, 5}, {20, 20}, {0, 0}, {0, 0});
  ExpectRect(child->ScreenRect(), 270, 595, 20, 20, "plain");

  // The child's corner is (-90, -45) from the panel's centre at (360, 640). Doubled, that is
  // (-180, -90), which gives (180, 550).
  panel->GetTransform().SetLocalScale({2, 2, 1});
  ExpectRect(child->ScreenRect(), 180, 550, 40, 40, "scaled 2 about the panel's centre");

  // Undone first, so the next check sees the rotation alone.
  panel->GetTransform().SetLocalScale({1, 1, 1});
  // A quarter turn takes an offset (x, y) to (-y, x): the corner at (-90, -45) goes to (45, -90),
  // which is (405, 550), and the opposite one to (385, 570).
  panel->GetTransform().SetLocalEulerAngles({0, 0, 90});
  ExpectRect(child->ScreenRect(), 385, 550, 20, 20, "turned a quarter about the panel's centre");
  // The corners keep the element's own order as it turns, unlike ScreenRect, which gives the
  // upright box around them.
  const auto corners = child->ScreenCorners();
  EXPECT_NEAR(corners[0].x, 405, 1e-3f);  // its lower-left corner went to the right
  EXPECT_NEAR(corners[0].y, 550, 1e-3f);
  EXPECT_TRUE(child->ContainsScreenPoint({395, 560}));
  // Inside the child before the turn, so a hit test on the unturned rectangle would fail here.
  EXPECT_FALSE(child->ContainsScreenPoint({275, 600}));
}

TEST(UiLayoutTest, WorldPositionIsThePivotInPixels) {
  TestWorld tw;
  tw->Input().screenSize = {1080, 2340};
  GameObject* canvas = MakeCanvas(tw);
  canvas->GetComponent<Canvas>()->SetMatchWidthOrHeight(0.0f);
  RectTransform* corner = MakeRect(canvas, "corner", {-20, -20}, {100, 50}, {1, 1}, {1, 1});
  RectTransform* inner = MakeRect(&corner->GetGameObject(), "inner", {0, 0}, {10, 10}, {0, 0}, {0, 0});
  // Runs a layout, which writes the pivots into the transforms.
  tw.Frames(1);
  const Vec3 p = corner->GetTransform().Position();
  // The pivot is the top right corner, 20 units in from the canvas edge: (720 - 20) * 1.5 = 1050
  // and (1560 - 20) * 1.5 = 2310.
  EXPECT_NEAR(p.x, 1050, 1e-2f);
  EXPECT_NEAR(p.y, 2310, 1e-2f);
  // the inner element sits at the corner element's lower-left corner
  EXPECT_NEAR(inner->GetTransform().Position().x, 900, 1e-2f);
  EXPECT_NEAR(inner->GetTransform().Position().y, 2235, 1e-2f);
  // a moved element updates its transform at once
  corner->SetAnchoredPosition({-120, -20});
  // (720 - 120) * 1.5 = 900, read without another frame.
  EXPECT_NEAR(corner->GetTransform().Position().x, 900, 1e-2f);
  // Takes pixels, not canvas units, and places the pivot there whatever the anchors are.
  corner->SetScreenPosition({540, 1170});
  EXPECT_NEAR(corner->ScreenPosition().x, 540, 1e-2f);
  EXPECT_NEAR(corner->ScreenPosition().y, 1170, 1e-2f);
}

TEST(UiLayoutTest, SetSizeKeepsStretchedAnchors) {
  TestWorld tw;
  GameObject* canvas = MakeCanvas(tw);
  RectTransform* bar = MakeRect(canvas, "bar", {0, 0}, {0, 0});
  // Anchored to both sides of the 720 wide canvas but to a single height, so only the width is
  // stretched.
  bar->SetAnchors({0, 0}, {1, 0});
  bar->SetSize({500, 40});
  EXPECT_FLOAT_EQ(bar->Width(), 500);
  EXPECT_FLOAT_EQ(bar->Height(), 40);
  // The size is kept as a difference from the anchors' span: 500 - 720 = -220 across, and the
  // plain 40 upwards, where the span is zero.
  EXPECT_EQ(bar->SizeDelta(), Vec2(500 - 720, 40));
  // Axis 0 is the width. Asking for the full span brings the difference to 0 and leaves the height
  // alone.
  bar->SetSizeWithCurrentAnchors(0, 720);
  EXPECT_EQ(bar->SizeDelta(), Vec2(0, 40));
}

TEST(UiLayoutTest, DrawOrderAndGroupAlpha) {
  TestWorld tw;
  // Made first but given the higher order, so the order of creation alone would put its image in
  // the wrong place.
  GameObject* top = MakeCanvas(tw, 2, "top");
  GameObject* bottom = MakeCanvas(tw, 1, "bottom");
  Image* a = MakeImage(bottom, "a", {0, 0}, {10, 10});
  Image* b = MakeImage(&a->GetGameObject(), "b", {0, 0}, {10, 10});
  Image* c = MakeImage(bottom, "c", {0, 0}, {10, 10});
  Image* d = MakeImage(top, "d", {0, 0}, {10, 10});
  Image* hidden = MakeImage(top, "hidden", {0, 0}, {10, 10});
  // An inactive object and a disabled component are two ways to drop out of the list, and neither
  // image may appear in it.
  hidden->GetGameObject().SetActive(false);
  Image* off = MakeImage(top, "off", {0, 0}, {10, 10});
  off->SetEnabled(false);
  // The group sits on a, so it fades a itself and b inside it, but not a's sibling c.
  auto* group = a->GetGameObject().AddComponent<CanvasGroup>();
  group->SetAlpha(0.5f);
  b->SetAlpha(0.5f);

  UiSystem& ui = UiSystem::Of(tw.world());
  ui.Layout();
  std::vector<Graphic*> order;
  for (const UiElement& e : ui.Elements()) order.push_back(e.graphic);
  // By canvas order first, then parents before their children and siblings in turn.
  EXPECT_EQ(order, (std::vector<Graphic*>{a, b, c, d}));
  EXPECT_FLOAT_EQ(ui.Elements()[0].color.a, 0.5f);
  EXPECT_FLOAT_EQ(ui.Elements()[1].color.a, 0.25f) << "the group's alpha multiplies the child's own";
  EXPECT_FLOAT_EQ(ui.Elements()[2].color.a, 1.0f);

  std::vector<UiDraw> draws;
  ui.CollectDraws(draws);
  ASSERT_EQ(draws.size(), 4u);
  // Corner 0 is the lower left and corner 2 the upper right of a 10x10 square around (360, 640).
  EXPECT_EQ(draws[0].corners[0], Vec2(355, 635));
  EXPECT_EQ(draws[0].corners[2], Vec2(365, 645));
}

TEST(UiLayoutTest, TweensAndAnimationDriveInterfaceValues) {
  TestWorld tw;
  GameObject* canvas = MakeCanvas(tw);
  Image* img = MakeImage(canvas, "img", {0, 0}, {10, 10});
  RectTransform* rt = img->GetRectTransform();
  TweenAnchoredPosition(tw->Tweens(), *rt, {100, 50}, 0.5f).SetEase(Ease::Linear);
  TweenFade(tw->Tweens(), *img, 0.0f, 0.5f).SetEase(Ease::Linear);
  // Half of the half second, so a linear tween is about midway. The tolerances leave room for
  // frames that do not land exactly on it.
  tw.Seconds(0.25f);
  EXPECT_NEAR(rt->AnchoredPosition().x, 50, 4.0f);
  EXPECT_NEAR(img->Alpha(), 0.5f, 0.05f);
  // Now past the end, where the values have to equal the targets exactly.
  tw.Seconds(0.5f);
  EXPECT_EQ(rt->AnchoredPosition(), Vec2(100, 50));
  EXPECT_EQ(img->Alpha(), 0.0f);

  // Animation writes through this base type, by property name and number of floats.
  AnimationTarget* target = rt;
  const float pos[2] = {-3, 4};
  EXPECT_TRUE(target->ApplyAnimated("anchoredPosition", pos, 2));
  EXPECT_EQ(rt->AnchoredPosition(), Vec2(-3, 4));
  // A position needs two numbers, so one is turned down.
  EXPECT_FALSE(target->ApplyAnimated("anchoredPosition", pos, 1));
  const float opacity = 0.75f;
  EXPECT_TRUE(static_cast<AnimationTarget*>(img)->ApplyAnimated("opacity", &opacity, 1));
  EXPECT_EQ(img->Alpha(), 0.75f);
  // The image knows its opacity but not the position, which belongs to its rectangle.
  EXPECT_FALSE(static_cast<AnimationTarget*>(img)->ApplyAnimated("anchoredPosition", pos, 2));
}

// A scale tween of a rectangle runs as the transform's scale tween (the same values frame by frame, to
// the bit, ended by a kill of the transform as it is) and lays out only the scaled element again.
TEST(UiLayoutTest, ARectangleScaleTweenIsTheTransformsAndLaysOutAlone) {
  TestWorld tw;
  GameObject* canvas = MakeCanvas(tw);
  RectTransform* a = MakeImage(canvas, "a", {-100, 0}, {10, 10})->GetRectTransform();
  RectTransform* b = MakeImage(canvas, "b", {100, 0}, {10, 10})->GetRectTransform();
  // The second round starts from the 1.5 the first one left and shrinks to nothing, so growing and
  // shrinking are both compared.
  for (float to : {1.5f, 0.0f}) {
    TweenLocalScale(tw->Tweens(), *a, Vec3(to), 0.3f).SetEase(Ease::OutBack);
    // The same tween, started on b's transform directly, serves as the reference.
    tw->Tweens().Scale(b->GetTransform(), Vec3(to), 0.3f).SetEase(Ease::OutBack);
    for (int f = 0; f < 20; ++f) {
      tw.Frames(1);
      ASSERT_EQ(a->GetTransform().LocalScale(), b->GetTransform().LocalScale()) << f;
    }
    EXPECT_EQ(a->GetTransform().LocalScale(), Vec3(to));
  }
  UiSystem& ui = UiSystem::Of(tw.world());
  TweenLocalScale(tw->Tweens(), *a, Vec3(1.0f), 0.3f);
  tw.Frames(1);
  // Taken after the tween's first frame, so a whole layout in that frame does not count against
  // the ones that follow.
  const uint64_t whole = ui.WholeLayouts();
  tw.Frames(20);
  EXPECT_EQ(a->GetTransform().LocalScale(), Vec3(1.0f));
  EXPECT_EQ(ui.WholeLayouts(), whole);
  TweenLocalScale(tw->Tweens(), *a, Vec3(2.0f), 0.3f);
  // The tween was started through the rectangle but is found under its transform, and it is the
  // one tween still running there.
  EXPECT_EQ(tw->Tweens().Kill(&a->GetTransform()), 1);
  tw.Frames(3);
  // The kill leaves the scale as it was and does not jump to the target of 2.
  EXPECT_EQ(a->GetTransform().LocalScale(), Vec3(1.0f));
}

// A best-fit label keeps its size while it fits and shrinks so that its widest line just fills the
// rectangle when it would not; a plain label keeps its size and runs over.
TEST(UiLayoutTest, BestFitShrinksALabelToItsRectangleNeverGrowsIt) {
  TestWorld tw;
  GameObject* canvas = MakeCanvas(tw);
  RectTransform* rt = MakeRect(canvas, "label", {0, 0}, {100, 40});
  auto* text = rt->GetGameObject().AddComponent<Text>();
  text->SetFontSize(30);
  // The font size the label is drawn at, or -1 unless exactly one draw comes out, which none of
  // the checks accepts.
  const auto drawnSize = [&] {
    std::vector<UiDraw> draws;
    UiSystem::Of(tw.world()).CollectDraws(draws);
    return draws.size() == 1 ? draws[0].fontSize : -1.0f;
  };
  text->SetBestFit(true);
  text->SetText("12");
  // Makes sure that the text really fits at size 30, as the next check depends on it.
  ASSERT_LT(text->PreferredWidth(), 100.0f);
  EXPECT_FLOAT_EQ(drawnSize(), 30.0f) << "a label that fits keeps its size";
  text->SetText("1234567890");
  const float need = text->PreferredWidth();
  ASSERT_GT(need, 100.0f);
  // PreferredWidth is measured at the set size of 30, so it is scaled to the drawn size here. A
  // width of 150, for example, would have to be drawn at 20: 150 * 20 / 30 = 100.
  EXPECT_NEAR(need * drawnSize() / 30.0f, 100.0f, 0.01f) << "the widest line fills the rectangle";
  text->SetBestFit(false);
  // The text is still too wide, but without best fit it goes back to its set size.
  EXPECT_FLOAT_EQ(drawnSize(), 30.0f);
}
