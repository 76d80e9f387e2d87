#pragma once

#include "engine/scene/World.h"

namespace engine {

class StoredSettings;

// Commits the stored settings written during a frame, at the very end of the frame.
class SettingsCommitSystem : public WorldSystem {
 public:
  static constexpr SystemOrder kOrder = SystemOrder::SettingsCommit;
  explicit SettingsCommitSystem(StoredSettings& settings) : settings_(settings) {}
  void EndFrame(World& world) override;
  StoredSettings& Settings() const { return settings_; }

 private:
  StoredSettings& settings_;
};

}  // namespace engine
