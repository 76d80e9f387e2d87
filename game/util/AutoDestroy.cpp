/*
 * Hands the delay to the world on enabling, so no timer is kept here.
 */
#include "game/util/AutoDestroy.h"

#include "engine/scene/World.h"

void AutoDestroy::OnEnable() {
  GetWorld().Destroy(GetGameObject(), sec);
}
