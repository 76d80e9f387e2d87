/*
 * Looks up the services of the current world afresh at each call, so the answer follows a change
 * of world and is null when there is none.
 */
#include "game/monetization/GameServices.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/AddressOpener.h"
#include "engine/services/Services.h"

engine::Services* GameServices() {
  const engine::World* world = engine::World::Current();
  return world ? engine::Services::Of(*world) : nullptr;
}

bool OpenServicePage(ServicePage page) {
  // The name serves the log line only; the address comes from the settings.
  const char* name = page == ServicePage::Store ? "store_page" : "privacy_policy_page";
  engine::Services* services = GameServices();
  if (!services) {
    engine::Log::Warning(std::string("no address opener in this run: ") + name + " not opened");
    return false;
  }
  const engine::ServiceSettings& s = services->Settings();
  return services->Opener().Open(page == ServicePage::Store ? s.store_page : s.privacy_policy_page);
}
