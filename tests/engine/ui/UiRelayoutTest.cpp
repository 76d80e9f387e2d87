#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/scene/Fields.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace engine;
using namespace ui_test;

namespace {

// A canvas with a panel (400x400 in the middle of the 720x1280 screen) holding a 100x100 button in
// its middle and a 120x40 label with best fit at its top.
struct Panel {
  TestWorld tw;
  GameObject* canvas = nullptr;
  RectTransform* panel = nullptr;
  Button* button = nullptr;
  Text* label = nullptr;

  Panel() {
    canvas = MakeCanvas(tw);
    panel = MakeRect(canvas, "Panel", {0, 0}, {400, 400});
    button = MakeButton(&panel->GetGameObject(), "Target", {0, 0}, {100, 100}, nullptr);
    RectTransform* labelRect = MakeRect(&panel->GetGameObject(), "Label", {0, 150}, {120, 40});
    label = labelRect->GetGameObject().AddComponent<Text>();
    label->SetText("ab");
    label->SetFontSize(20);
    label->SetBestFit(true);
    label->SetRaycastTarget(false);
  }

  // What the pointer finds at a screen point in the next frame's layout.
  GameObject* HoveredAt(Vec2 p) {
    tw.PointerMove(p);
    tw.Frames(1);
    return EventSystem::Of(tw.world()).HoveredObject();
  }
  // Puts the button two levels deeper, under a holder filling the panel.
  RectTransform* NestButton() {
    RectTransform* holder = MakeRect(&panel->GetGameObject(), "Holder", {0, 0}, {400, 400});
    button->GetTransform().SetParent(&holder->GetTransform(), false);
    return holder;
  }
  // Whether the button's image is drawn (not fully transparent).
  bool ButtonDrawn() {
    std::vector<UiDraw> draws;
    UiSystem::Of(tw.world()).CollectDraws(draws);
    const Vec2 centre{360, 640};
    for (const UiDraw& d : draws)
      if (d.kind == UiDraw::Kind::Quad && glm::length(d.corners[0] - (centre - Vec2(50, 50))) < 1e-2f)
        return true;
    return false;
  }
  // The size the label is drawn at (0 when it is not drawn).
  float LabelDrawSize() {
    std::vector<UiDraw> draws;
    UiSystem::Of(tw.world()).CollectDraws(draws);
    for (const UiDraw& d : draws)
      if (d.kind == UiDraw::Kind::Text) return d.fontSize;
    return 0.0f;
  }
};

}  // namespace

// Every change that moves, resizes, shows or refits an element reaches the next frame: the pointer
// finds the element where it is now, the text is drawn at its new fitted size, and the Transform
// position (its pivot in screen pixels) follows.
TEST(UiRelayoutTest, ChangesReachTheNextLayout) {
  const Vec2 centre{360, 640};
  const Vec2 right{560, 640};  // inside the screen, right of the 400-wide panel
  struct Case {
    const char* what;
    std::function<void(Panel&)> before;  // set up before the first frame
    std::function<void(Panel&)> change;
    std::function<bool(Panel&)> shows;  // false before the change, true after it
  };
  auto buttonAt = [](Vec2 p) {
    return [p](Panel& s) { return s.HoveredAt(p) == &s.button->GetGameObject(); };
  };
  auto notAt = [](Vec2 p) { return [p](Panel& s) { return s.HoveredAt(p) != &s.button->GetGameObject(); }; };
  auto named = [](Vec2 p, const char* name) {
    return [p, name](Panel& s) {
      GameObject* hovered = s.HoveredAt(p);
      return hovered && hovered->Name() == name;
    };
  };
  const Case cases[] = {
      {"the panel moved", nullptr,
       [](Panel& s) {
         s.panel->SetAnchoredPosition({200, 0});
       },
       buttonAt(right)},
      {"the button moved", nullptr,
       [](Panel& s) {
         s.button->GetComponent<RectTransform>()->SetAnchoredPosition({200, 0});
       },
       buttonAt(right)},
      {"the panel grew (its middle moves with its pivot at the left)",
       [](Panel& s) {
         s.panel->SetPivot({0, 0.5f});
         s.panel->SetAnchoredPosition({-200, 0});
       },
       [](Panel& s) {
         s.panel->SetSizeDelta({800, 400});
       },
       buttonAt(right)},
      {"the panel's Transform scaled up", [](Panel& s) { s.panel->GetTransform().SetLocalScale(Vec3(0.1f)); },
       [](Panel& s) { s.panel->GetTransform().SetLocalScale(Vec3(1.0f)); }, buttonAt(centre + Vec2(40, 40))},
      {"the parent was enabled", [](Panel& s) { s.panel->GetGameObject().SetActive(false); },
       [](Panel& s) { s.panel->GetGameObject().SetActive(true); }, buttonAt(centre)},
      {"the button's image was enabled", [](Panel& s) { s.button->GetComponent<Image>()->SetEnabled(false); },
       [](Panel& s) { s.button->GetComponent<Image>()->SetEnabled(true); }, buttonAt(centre)},
      {"the screen grew (the canvas scales)", nullptr,
       [](Panel& s) {
         s.tw->Input().screenSize = {1440, 2560};
       },
       buttonAt(Vec2(720, 1280) + Vec2(90, 90))},
      {"a holder between the panel and the button moved", [](Panel& s) { s.NestButton(); },
       [](Panel& s) {
         s.button->GetTransform()
             .Parent()
             ->GetGameObject()
             .GetComponent<RectTransform>()
             ->SetAnchoredPosition({200, 0});
       },
       buttonAt(right)},
      {"the nested button turned by 45 degrees (its corner reaches out)", [](Panel& s) { s.NestButton(); },
       [](Panel& s) {
         s.button->GetTransform().SetLocalEulerAngles({0, 0, 45});
       },
       buttonAt(centre + Vec2(62, 0))},
      {"the parent was deactivated", nullptr, [](Panel& s) { s.panel->GetGameObject().SetActive(false); },
       notAt(centre)},
      {"the nested button was deactivated", [](Panel& s) { s.NestButton(); },
       [](Panel& s) { s.button->GetGameObject().SetActive(false); }, notAt(centre)},
      {"the image stopped taking the pointer", nullptr,
       [](Panel& s) { s.button->GetComponent<Image>()->SetRaycastTarget(false); }, notAt(centre)},
      {"a canvas group above stopped blocking raycasts", nullptr,
       [](Panel& s) { s.panel->GetGameObject().AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); },
       notAt(centre)},
      {"a canvas group above faded out",
       [](Panel& s) { s.panel->GetGameObject().AddComponent<CanvasGroup>(); },
       [](Panel& s) { s.panel->GetGameObject().GetComponent<CanvasGroup>()->SetAlpha(0.0f); },
       [](Panel& s) { return !s.ButtonDrawn(); }},
      {"a canvas group above stopped interaction (the button shows its disabled tint)",
       [](Panel& s) { s.panel->GetGameObject().AddComponent<CanvasGroup>(); },
       [](Panel& s) { s.panel->GetGameObject().GetComponent<CanvasGroup>()->SetInteractable(false); },
       [](Panel& s) {
         s.tw.Frames(1);
         return s.button->GetComponent<Image>()->StateTint() == s.button->DisabledColor();
       }},
      {"a button made under the panel after the first layout", nullptr,
       [](Panel& s) {
         MakeButton(&s.panel->GetGameObject(), "Late", {200, 0}, {100, 100}, nullptr);
       },
       named(right, "Late")},
      {"a cover over the button went behind it",
       [](Panel& s) {
         MakeImage(&s.panel->GetGameObject(), "Cover", {0, 0}, {100, 100});
       },
       [](Panel& s) { s.panel->GetTransform().GetChild(2)->SetSiblingIndex(0); }, buttonAt(centre)},
      {"the canvas switched to a constant scale of 2", nullptr,
       [](Panel& s) {
         auto* canvas = s.canvas->GetComponent<Canvas>();
         canvas->SetScaleMode(CanvasScaleMode::ConstantPixelSize);
         canvas->SetConstantScaleFactor(2.0f);
       },
       buttonAt(centre + Vec2(90, 90))},
      {"a longer text with best fit", nullptr,
       [](Panel& s) { s.label->SetText("a label far wider than 120"); },
       [](Panel& s) {
         const float size = s.LabelDrawSize();
         return size > 0.0f && size < 20.0f;
       }},
  };
  for (const Case& c : cases) {
    Panel s;
    if (c.before) c.before(s);
    s.tw.Frames(1);
    EXPECT_FALSE(c.shows(s)) << c.what << ": before the change";
    c.change(s);
    EXPECT_TRUE(c.shows(s)) << c.what << ": after the change";
    // the layout wrote the button's pivot into its Transform: its world position is the screen pixel
    const Vec3 world = s.button->GetTransform().Position();
    const Vec2 pivot = s.button->GetComponent<RectTransform>()->ScreenPosition();
    EXPECT_NEAR(world.x, pivot.x, 1e-2f) << c.what;
    EXPECT_NEAR(world.y, pivot.y, 1e-2f) << c.what;
  }
}

// The interface lists the enabled buttons on active objects: a button leaves the list when it is
// disabled, its object (or a parent) deactivated or it is destroyed, and comes back when enabled again.
TEST(UiRelayoutTest, ButtonsListTheEnabledOnes) {
  Panel s;
  Button* other = MakeButton(s.canvas, "Other", {0, -300}, {100, 100}, nullptr);
  s.tw.Frames(1);
  UiSystem& ui = UiSystem::Of(s.tw.world());
  auto listed = [&](const Button* b) { return std::count(ui.Buttons().begin(), ui.Buttons().end(), b); };
  struct Step {
    const char* what;
    std::function<void()> act;
    int target, other;  // times each is listed afterwards
  };
  const Step steps[] = {
      {"at start", [] {}, 1, 1},
      {"button disabled", [&] { s.button->SetEnabled(false); }, 0, 1},
      {"button enabled", [&] { s.button->SetEnabled(true); }, 1, 1},
      {"parent deactivated", [&] { s.panel->GetGameObject().SetActive(false); }, 0, 1},
      {"parent activated", [&] { s.panel->GetGameObject().SetActive(true); }, 1, 1},
      {"enabled twice", [&] { s.button->SetEnabled(true); }, 1, 1},
      {"other destroyed", [&] { s.tw->Destroy(&other->GetGameObject()); }, 1, 0},
  };
  for (const Step& step : steps) {
    step.act();
    s.tw.Frames(1);
    EXPECT_EQ(listed(s.button), step.target) << step.what;
    if (step.other) {
      EXPECT_EQ(listed(other), step.other) << step.what;
    }
  }
  EXPECT_EQ(ui.Buttons().size(), 1u);
}

namespace {

// The panel with a bubble (a face image inside) that moves on its own and a badge on a nested canvas
// drawn above the rest (its elements are sorted to the end of the list).
struct Movers {
  Panel s;
  RectTransform* bubble = nullptr;
  RectTransform* face = nullptr;
  RectTransform* badge = nullptr;

  Movers() {
    bubble = MakeRect(&s.panel->GetGameObject(), "Bubble", {-100, -100}, {80, 80});
    face = MakeImage(&bubble->GetGameObject(), "Face", {0, 0}, {60, 60})->GetComponent<RectTransform>();
    GameObject& layer = MakeRect(&s.panel->GetGameObject(), "Layer", {0, 0}, {400, 400})->GetGameObject();
    auto* nested = layer.AddComponent<Canvas>();
    nested->SetOverrideSorting(true);
    nested->SetSortOrder(5);
    badge = MakeImage(&layer, "Badge", {100, 100}, {50, 50})->GetComponent<RectTransform>();
    MakeImage(&s.panel->GetGameObject(), "Under", {150, -150}, {40, 40});
  }

  // Frame f's changes: the bubble follows a path, and now and then the face inside it moves or scales
  // too (a move inside a move), the bubble scales, the badge grows or the label's text and colour
  // change (no move). Returns whether the label changed.
  bool Change(int f) {
    const float x = static_cast<float>(f);
    if (f % 9 != 4) bubble->SetAnchoredPosition({-100 + 7 * x, -100 + 3 * x});
    if (f % 5 == 1 || f % 9 == 4) face->SetAnchoredPosition({x, -x});
    if (f % 6 == 5) face->SetLocalScale(Vec3(0.5f + 0.25f * static_cast<float>(f % 4)));
    if (f % 8 == 6) bubble->SetLocalScale(Vec3(f % 16 == 6 ? 1.25f : 1.0f));
    if (f % 4 == 2) badge->SetSizeDelta({50 + x, 50});
    if (f % 7 == 3) {
      s.label->SetText(f % 2 ? "a" : "abc");
      s.label->SetColor({1.0f, 1.0f, f % 2 ? 0.5f : 1.0f, 1.0f});
    }
    return f % 7 == 3;
  }
};

// The bits of what a layout gives an element.
std::vector<uint32_t> Bits(const UiElement& e) {
  std::vector<float> v{e.toScreen.ax.x, e.toScreen.ax.y, e.toScreen.ay.x, e.toScreen.ay.y, e.toScreen.t.x,
                       e.toScreen.t.y,  e.rect.x,        e.rect.y,        e.rect.width,    e.rect.height,
                       e.color.r,       e.color.g,       e.color.b,       e.color.a};
  if (e.raycast)
    v.insert(v.end(), {e.fromScreen.ax.x, e.fromScreen.ax.y, e.fromScreen.ay.x, e.fromScreen.ay.y,
                       e.fromScreen.t.x, e.fromScreen.t.y});
  std::vector<uint32_t> out(v.size());
  std::memcpy(out.data(), v.data(), v.size() * sizeof(float));
  return out;
}

// The element list of a partial layout against a whole one's, to the bit.
void ExpectSameElements(const UiSystem& partial, const UiSystem& whole, int frame) {
  const auto& got = partial.Elements();
  const auto& want = whole.Elements();
  ASSERT_EQ(got.size(), want.size()) << "frame " << frame;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].graphic->GetGameObject().Name(), want[i].graphic->GetGameObject().Name())
        << "frame " << frame << ", element " << i;
    EXPECT_EQ(got[i].sortOrder, want[i].sortOrder) << "frame " << frame << ", element " << i;
    EXPECT_EQ(got[i].raycast, want[i].raycast) << "frame " << frame << ", element " << i;
    EXPECT_EQ(Bits(got[i]), Bits(want[i])) << "frame " << frame << ", element " << i;
  }
}

}  // namespace

// Elements that move, resize or scale on their own are laid out again alone, also one inside another:
// frame after frame the element list (and what the pointer finds) is exactly the one a whole layout of
// the same interface gives, and once every mover has been placed only a change that is no move lays
// out whole.
TEST(UiRelayoutTest, MovedElementsLaidOutAloneMatchAWholeLayout) {
  Movers a, whole;
  UiSystem& uiA = UiSystem::Of(a.s.tw.world());
  UiSystem& uiWhole = UiSystem::Of(whole.s.tw.world());
  for (int f = 0; f < 40; ++f) {
    const bool notAMove = a.Change(f);
    whole.Change(f);
    uiWhole.Invalidate();
    const Vec2 at = a.face->ScreenPosition();
    const uint64_t wholeBefore = uiA.WholeLayouts();
    EXPECT_EQ(a.s.HoveredAt(at), &a.face->GetGameObject()) << "frame " << f;
    // the first move of an element lays out whole once (from then on its place is noted)
    if (f >= 5) {
      EXPECT_EQ(uiA.WholeLayouts() - wholeBefore, notAMove ? 1u : 0u) << "frame " << f;
    }
    whole.s.HoveredAt(at);
    ExpectSameElements(uiA, uiWhole, f);
    EXPECT_EQ(a.face->GetTransform().Position(), whole.face->GetTransform().Position()) << "frame " << f;
  }
  EXPECT_EQ(uiA.Elements().back().graphic->GetGameObject().Name(), "Badge");
}

// An element that appears after the interface was first laid out (a new instance, a pop-up shown) has
// its place noted by the layout that first meets it: its first move, and a scale of an element inside
// it, already lay out alone, with the element list of a whole layout.
TEST(UiRelayoutTest, AnElementThatAppearsLaterMovesAlone) {
  Panel a, whole;
  UiSystem& uiA = UiSystem::Of(a.tw.world());
  UiSystem& uiWhole = UiSystem::Of(whole.tw.world());
  a.tw.Frames(1);
  whole.tw.Frames(1);
  auto add = [](Panel& p) {
    RectTransform* bubble = MakeRect(&p.panel->GetGameObject(), "Bubble", {-100, -100}, {80, 80});
    return MakeImage(&bubble->GetGameObject(), "Face", {0, 0}, {60, 60})->GetComponent<RectTransform>();
  };
  RectTransform* faceA = add(a);
  RectTransform* faceWhole = add(whole);
  for (int f = 0; f < 6; ++f) {
    for (RectTransform* face : {faceA, faceWhole}) {
      auto* bubble = face->GetTransform().Parent()->GetGameObject().GetComponent<RectTransform>();
      if (f > 0) bubble->SetAnchoredPosition({-100.0f + 9.0f * static_cast<float>(f), -100.0f});
      if (f % 2 == 1) face->SetLocalScale(Vec3(1.0f + 0.25f * static_cast<float>(f)));
    }
    uiWhole.Invalidate();
    const uint64_t wholeBefore = uiA.WholeLayouts();
    const Vec2 at = faceA->ScreenPosition();
    EXPECT_EQ(a.HoveredAt(at), &faceA->GetGameObject()) << "frame " << f;
    whole.HoveredAt(at);
    // the frame that adds the bubble lays out whole, its moves after that do not
    EXPECT_EQ(uiA.WholeLayouts() - wholeBefore, f == 0 ? 1u : 0u) << "frame " << f;
    ExpectSameElements(uiA, uiWhole, f);
  }
}

// A clip that scales an element (as the tutorial's ring pulses) lays it out alone, as a scale written
// through its rectangle does: frame after frame the element list is a whole layout's, to the bit.
TEST(UiRelayoutTest, AnElementScaledByAClipMovesAlone) {
  std::vector<DataError> errors;
  ReadContext ctx("pulse", errors);
  const std::shared_ptr<const AnimationClip> clip = AnimationClip::Load(
      "pulse", Json::parse(R"({"length": 0.5, "loop": true, "curves": [{"property": "scale", "smooth": true,
          "keys": [[0, 1,1,1], [0.25, 0.5,0.75,1], [0.5, 1,1,1]]}]})"),
      ctx);
  ASSERT_TRUE(clip);
  ASSERT_TRUE(errors.empty());
  Panel a, whole;
  UiSystem& uiA = UiSystem::Of(a.tw.world());
  UiSystem& uiWhole = UiSystem::Of(whole.tw.world());
  RectTransform* ringA = nullptr;
  for (Panel* p : {&a, &whole}) {
    RectTransform* ring = MakeRect(&p->panel->GetGameObject(), "Ring", {-100, -100}, {80, 80});
    MakeImage(&ring->GetGameObject(), "Face", {0, 0}, {60, 60});
    ring->GetGameObject().AddComponent<ClipPlayer>()->clip.asset = clip;
    if (p == &a) ringA = ring;
  }
  Vec3 last = ringA->GetTransform().LocalScale();
  for (int f = 0; f < 20; ++f) {
    uiWhole.Invalidate();
    const uint64_t wholeBefore = uiA.WholeLayouts();
    const Vec2 at{300, 580};
    a.HoveredAt(at);
    whole.HoveredAt(at);
    // the first frame meets the ring (and starts its clip); from then on its scale only moves it
    if (f >= 2) {
      EXPECT_EQ(uiA.WholeLayouts() - wholeBefore, 0u) << "frame " << f;
    }
    const Vec3 now = ringA->GetTransform().LocalScale();
    if (f >= 1) {
      EXPECT_NE(now, last) << "frame " << f;
    }
    last = now;
    ExpectSameElements(uiA, uiWhole, f);
  }
}
