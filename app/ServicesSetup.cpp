/*
 * Builds the outside services of a run from settings.json, the profile folder and the world's
 * seed, and hooks them into the world once they have been created.
 */
#include "app/ServicesSetup.h"

#include "app/Cli.h"
#include "engine/core/Log.h"

namespace app {

std::unique_ptr<engine::Services> StartServices(engine::World& world, engine::StoredSettings& stored,
                                                const std::filesystem::path& profileDir,
                                                engine::AdViewer viewer, bool window,
                                                std::unique_ptr<engine::EventOutbox> outbox) {
  std::vector<engine::DataError> problems;
  engine::ServicesOptions options;
  options.settings = engine::ServiceSettings::LoadWithEnvironment(AssetsDir() / "settings.json", problems);
  for (const auto& p : problems) engine::Log::Warning("settings: " + p.ToString());
  options.profileDir = profileDir;
  // A run with a window overrides the viewer passed in: Watch with window true still gives Person.
  options.adViewer = window ? engine::AdViewer::Person : viewer;
  options.openAddresses = window;
  options.seed = world.Config().seed;
  std::string error;
  auto services = engine::Services::Create(std::move(options), stored, &error, std::move(outbox));
  // Returning before Install leaves the world without the services' systems.
  if (!services) {
    engine::Log::Error(error);
    return nullptr;
  }
  services->Install(world);
  return services;
}

}  // namespace app
