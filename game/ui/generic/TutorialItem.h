/*
 * Declares the tutorial hints, which share one entry point: callers use Play on the base type and
 * the override adds its own motion. References and timings are filled from scene data through
 * Describe, and the initial values here apply until then. Durations are in seconds.
 */
#pragma once

#include "engine/routines/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Dravik::UI {

// One tutorial of the generic loop's screens; Play shows it.
class TutorialItem : public engine::Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}
  // Overrides call this version first, since it is what activates the object.
  virtual void Play();
};

// A hand that presses, holds and slides up.
class Tutorial_HoldToMove : public TutorialItem {
 public:
  // Its position when Play is called is the start of the slide and the place it returns to.
  engine::Ref<engine::RectTransform> hand;
  // Length of the upward slide alone; the press and the release are timed by pressTime.
  float moveTime = 1.0f;
  // Used twice in a loop, for shrinking to 0.85 and for growing back to 1, so the defaults give
  // 0.3 + 1.0 + 0.3 + 0.5 + 0.01 = 2.11 s a loop.
  float pressTime = 0.3f;
  // Pause after the release, before the hand goes back.
  float interval = 0.5f;
  template <class F>
  static void Describe(F& f) {
    f.Field("hand", &Tutorial_HoldToMove::hand);
    f.Field("moveTime", &Tutorial_HoldToMove::moveTime);
    f.Field("pressTime", &Tutorial_HoldToMove::pressTime);
    f.Field("interval", &Tutorial_HoldToMove::interval);
  }
  void Play() override;
};

// A hand that swipes sideways and back.
class Tutorial_Swipe : public TutorialItem {
 public:
  engine::Ref<engine::Image> hand;
  // Time for one direction; there and back takes twice as long.
  float moveTime = 1.0f;
  template <class F>
  static void Describe(F& f) {
    f.Field("hand", &Tutorial_Swipe::hand);
    f.Field("moveTime", &Tutorial_Swipe::moveTime);
  }
  void Play() override;
};

// A hand that taps while a circle pulses.
class Tutorial_TapToPlay : public TutorialItem {
 public:
  engine::Ref<engine::RectTransform> hand;
  engine::Ref<engine::Image> circle;
  // Time for the hand to shrink to 0.8; growing back takes as long again.
  float moveTime = 0.4f;
  // Here this is the length of the circle's fade, not a pause.
  float interval = 0.6f;
  template <class F>
  static void Describe(F& f) {
    f.Field("hand", &Tutorial_TapToPlay::hand);
    f.Field("circle", &Tutorial_TapToPlay::circle);
    f.Field("moveTime", &Tutorial_TapToPlay::moveTime);
    f.Field("interval", &Tutorial_TapToPlay::interval);
  }
  void Play() override;
};

// Chooses whether time is the delay per character or is divided among all the characters.
enum class TimeType { TimeForEachChar = 0, FullTime = 1 };

// Types its text out, a character at a time.
class Tutorial_TypeText : public TutorialItem {
 public:
  // The label's own text at the time of Play is what gets typed.
  engine::Ref<engine::Text> text;
  float time = 0.05f;
  TimeType timeType = TimeType::TimeForEachChar;
  template <class F>
  static void Describe(F& f) {
    f.Field("text", &Tutorial_TypeText::text);
    f.Field("time", &Tutorial_TypeText::time);
    f.Field("timeType", &Tutorial_TypeText::timeType);
  }
  void Play() override;

 private:
  // Looks the label up again after every wait and ends early if it is gone or has no text.
  engine::Routine Type();
};

}  // namespace Dravik::UI

// Names are listed in the order of the enumerator values, 0 then 1; keep both in step when adding
// one.
template <>
struct engine::EnumNames<Dravik::UI::TimeType> {
  static constexpr std::array<const char*, 2> names{"TimeForEachChar", "FullTime"};
};
