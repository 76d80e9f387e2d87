#include "game/monetization/GameServices.h"

#include "engine/services/Services.h"

engine::Services* GameServices() {
  const engine::World* world = engine::World::Current();
  return world ? engine::Services::Of(*world) : nullptr;
}
