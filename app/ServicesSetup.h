#pragma once

#include <filesystem>
#include <memory>

#include "engine/services/Services.h"

namespace app {

// Starts the outside services of a run for the world: settings.json of the assets with the
// environment's MERGECROWD_* overrides (problems are logged as warnings; keys are never logged in
// full), the event outbox of the profile and its upload worker. Installs the services' systems; call
// it before the stored-settings commit is added. Null (reason logged) when the outbox cannot open.
// outbox is the profile's outbox when it was opened already (see OwnedProfile::Open's alongside).
std::unique_ptr<engine::Services> StartServices(engine::World& world, engine::StoredSettings& stored,
                                                const std::filesystem::path& profileDir,
                                                engine::AdViewer viewer = engine::AdViewer::Watch,
                                                bool window = false,
                                                std::unique_ptr<engine::EventOutbox> outbox = nullptr);

}  // namespace app
