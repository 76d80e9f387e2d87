/*
 * Turns the end of a frame into one settings commit.
 */
#include "engine/platform/SettingsCommitSystem.h"

#include "engine/platform/StoredSettings.h"

namespace engine {

void SettingsCommitSystem::EndFrame(World&) {
  settings_.Commit();
}

}  // namespace engine
