#pragma once

#include "engine/anim/AnimationTarget.h"
#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class GameObject;

// Settings for an element and everything below it: an alpha that multiplies every graphic's alpha,
// whether controls take input, and whether the graphics take the pointer at all. Groups above multiply
// in (alpha) and must allow too (interactable, blocksRaycasts), up to a group that ignores its parents.
// A disabled group has no effect.
class CanvasGroup final : public Behaviour, public AnimationTarget {
 public:
  CanvasGroup() { AddUiRole(kUiCanvasGroup); }
  float Alpha() const { return alpha_; }
  void SetAlpha(float a) {
    alpha_ = math::Clamp01(a);
    NoteUiChange();
  }
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool v) {
    interactable_ = v;
    NoteUiChange();
  }
  bool BlocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool v) {
    blocksRaycasts_ = v;
    NoteUiChange();
  }
  bool IgnoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool v) {
    ignoreParentGroups_ = v;
    NoteUiChange();
  }

  // What the groups on go and above it allow.
  static bool AllowsInteraction(const GameObject& go);
  static float CombinedAlpha(const GameObject& go);

  // Animation clips may drive "opacity" (1 value: the group's alpha).
  bool ApplyAnimated(std::string_view property, const float* values, int count) override;

  template <class F>
  static void Describe(F& f) {
    f.Field("alpha", &CanvasGroup::alpha_);
    f.Field("interactable", &CanvasGroup::interactable_);
    f.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_);
    f.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups_);
  }

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace engine
