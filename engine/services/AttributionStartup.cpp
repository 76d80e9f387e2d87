/*
 * Starts the attribution service with the key and app id held in the settings of the component's
 * world, and registers that component with the TypeRegistry by name.
 */
#include "engine/services/AttributionStartup.h"

#include "engine/scene/EngineTypes.h"
#include "engine/scene/Type.h"
#include "engine/services/Services.h"

namespace engine {

void AttributionStartup::Start() {
  Services* services = Services::Of(GetWorld());
  if (!services) return;
  const ServiceSettings& settings = services->Settings();
  services->GetAttribution().Start(settings.attribution_dev_key, settings.attribution_app_id);
}

void RegisterServiceTypes() {
  TypeRegistry::Get().Register<AttributionStartup>("AttributionStartup");
}

}  // namespace engine
