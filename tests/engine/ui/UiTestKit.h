#pragma once

// Small builders for interface tests.

#include <gtest/gtest.h>

#include "engine/testing/TestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace ui_test {

using namespace engine;

inline GameObject* MakeCanvas(TestWorld& tw, int sortOrder = 0, const char* name = "Canvas") {
  GameObject* go = tw->CreateObject(name);
  go->AddComponent<RectTransform>();
  go->AddComponent<Canvas>()->SetSortOrder(sortOrder);
  return go;
}

// An element under parent: anchors at `anchor`, pivot, anchored position and size.
inline RectTransform* MakeRect(GameObject* parent, const char* name, Vec2 pos, Vec2 size,
                               Vec2 anchor = {0.5f, 0.5f}, Vec2 pivot = {0.5f, 0.5f}) {
  GameObject* go = parent->GetWorld().CreateObject(name, &parent->GetTransform());
  auto* rt = go->AddComponent<RectTransform>();
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(pivot);
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return rt;
}

inline Image* MakeImage(GameObject* parent, const char* name, Vec2 pos, Vec2 size) {
  return MakeRect(parent, name, pos, size)->GetGameObject().AddComponent<Image>();
}

// Holds a listener for as long as its object lives.
struct ListenerHolder : Component {
  Subscription subscription;
};

// A button with an image, counting its clicks into *clicks.
inline Button* MakeButton(GameObject* parent, const char* name, Vec2 pos, Vec2 size, int* clicks) {
  Image* img = MakeImage(parent, name, pos, size);
  Button* b = img->GetGameObject().AddComponent<Button>();
  if (clicks)
    b->GetGameObject().AddComponent<ListenerHolder>()->subscription =
        b->OnClick().AddListener([clicks] { ++*clicks; });
  return b;
}

inline void Tap(TestWorld& tw, Vec2 p) {
  tw.PointerDown(p);
  tw.Frames(1);
  tw.PointerUp(p);
  tw.Frames(1);
}

inline void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what,
                       float tol = 1e-3f) {
  EXPECT_NEAR(r.x, x, tol) << what;
  EXPECT_NEAR(r.y, y, tol) << what;
  EXPECT_NEAR(r.width, w, tol) << what;
  EXPECT_NEAR(r.height, h, tol) << what;
}

}  // namespace ui_test
