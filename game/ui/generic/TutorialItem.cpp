/*
 * Runs the tutorial hints. Each Play first activates its object through the base class, then
 * starts looping tweens on the hand or circle, or a routine that reveals text. Unset references
 * are skipped, so a partly filled item still shows.
 */
#include "game/ui/generic/TutorialItem.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTweens.h"

namespace Dravik::UI {

void TutorialItem::Play() {
  GetGameObject().SetActive(true);
}

void Tutorial_HoldToMove::Play() {
  TutorialItem::Play();
  if (engine::RectTransform* h = hand.Get()) {
    auto& tweens = GetWorld().Tweens();
    // Tweens left from an earlier Play would fight over the hand; they are killed before its
    // position is read as the new start.
    tweens.Kill(h);
    const engine::Vec2 from = h->AnchoredPosition();
    auto seq = tweens.Sequence();
    // Press, slide up 200, release, pause, then return to the start in 0.01 s so that the next
    // loop begins from the same place.
    seq.Append(engine::TweenLocalScale(tweens, *h, engine::Vec3(0.85f), pressTime))
        .Append(engine::TweenAnchoredPosition(tweens, *h, from + engine::Vec2(0, 200), moveTime))
        .Append(engine::TweenLocalScale(tweens, *h, engine::Vec3(1.0f), pressTime))
        .AppendInterval(interval)
        .Append(engine::TweenAnchoredPosition(tweens, *h, from, 0.01f))
        .SetLoops(-1);
  }
}

void Tutorial_Swipe::Play() {
  TutorialItem::Play();
  if (engine::Image* img = hand.Get())
    if (auto* h = img->GetGameObject().GetComponent<engine::RectTransform>()) {
      auto& tweens = GetWorld().Tweens();
      tweens.Kill(h);
      // Yoyo plays the 240 step backwards on every second loop, which brings the hand back without
      // a second tween.
      engine::TweenAnchoredPosition(tweens, *h, h->AnchoredPosition() + engine::Vec2(240, 0), moveTime)
          .SetLoops(-1, engine::LoopType::Yoyo);
    }
}

void Tutorial_TapToPlay::Play() {
  TutorialItem::Play();
  auto& tweens = GetWorld().Tweens();
  if (engine::RectTransform* h = hand.Get())
    engine::TweenLocalScale(tweens, *h, engine::Vec3(0.8f), moveTime).SetLoops(-1, engine::LoopType::Yoyo);
  if (engine::Image* c = circle.Get()) engine::TweenFade(tweens, *c, 0.0f, interval).SetLoops(-1);
}

void Tutorial_TypeText::Play() {
  TutorialItem::Play();
  StartRoutine(Type());
}

engine::Routine Tutorial_TypeText::Type() {
  engine::Text* t = text.Get();
  if (!t) co_return;
  // The full text is copied first, because the loop overwrites the label with prefixes of it.
  const std::string full = t->GetText();
  if (full.empty()) co_return;
  // With FullTime, 2 s over 10 characters gives steps of 0.2 s; the empty text was ruled out
  // above, so the division is valid.
  const float step = timeType == TimeType::FullTime ? time / static_cast<float>(full.size()) : time;
  for (size_t n = 1; n <= full.size(); ++n) {
    // The label may have gone during the wait, so it is looked up again each time.
    if (!(t = text.Get())) co_return;
    t->SetText(full.substr(0, n));
    // No wait follows the last character.
    if (n < full.size()) co_await engine::WaitSeconds{step};
  }
}

}  // namespace Dravik::UI
