/*
 * Adds each frame's time to a total that pauses, without resetting, while switched off.
 */
#include "game/monetization/AdsTimeControll.h"

#include "engine/scene/World.h"

namespace Pelmora {

void AdsTimeControll::Update() {
  if (isOn) playTime += GetWorld().GetTime().deltaTime;
}

}  // namespace Pelmora
