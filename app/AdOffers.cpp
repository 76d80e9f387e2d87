/*
 * Answers two questions about the simulated ads by looking up the world's engine services on each
 * call; a world without services counts as ad-free.
 */
#include "app/AdOffers.h"

#include "engine/services/Services.h"

namespace app {

bool AdsOn(const engine::World& world) {
  engine::Services* s = engine::Services::Of(world);
  if (!s) return false;
  const engine::AdViewer v = s->SimulatedAds().Viewer();
  return v == engine::AdViewer::Watch || v == engine::AdViewer::Skip;
}

bool AdShowing(const engine::World& world) {
  engine::Services* s = engine::Services::Of(world);
  return s && s->SimulatedAds().Current() != nullptr;
}

}  // namespace app
