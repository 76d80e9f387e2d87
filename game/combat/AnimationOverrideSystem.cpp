/*
 * Hands the override controller to the animator, if one is set.
 */
#include "game/combat/AnimationOverrideSystem.h"

void AnimationOverrideSystem::Start() {
  if (animator) animator->SetController(overrideController);
}
