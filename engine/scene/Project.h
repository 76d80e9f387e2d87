#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Fields.h"

namespace engine {

// Project settings from assets/project.json: layer names, the collision matrix between layers, tags,
// the build list of scenes (build index = position), the fixed step and the reference resolution.
class Project {
 public:
  static constexpr int kLayerCount = 32;
  // The range of the fixed step in seconds.
  static constexpr float kMinFixedStep = 0.001f;
  static constexpr float kMaxFixedStep = 0.1f;

  // The game's layers and tags with every layer colliding with every other, no scenes.
  Project();
  // Reads project.json; problems are added to errors (the defaults stay where data is bad).
  static std::unique_ptr<Project> Load(const std::filesystem::path& file, std::vector<DataError>& errors);
  static std::unique_ptr<Project> FromJson(const Json& doc, const std::string& fileName,
                                           std::vector<DataError>& errors);

  // Layer number of a name, -1 when there is none.
  int LayerFromName(std::string_view name) const;
  const std::string& LayerName(int layer) const;
  bool LayersCollide(int a, int b) const;
  void SetLayersCollide(int a, int b, bool collide);
  // Bit mask of the layers that layer collides with.
  uint32_t CollisionMask(int layer) const { return collision_[static_cast<size_t>(layer & 31)]; }

  bool HasTag(std::string_view tag) const;
  const std::vector<std::string>& Tags() const { return tags_; }

  const std::vector<std::string>& BuildList() const { return scenes_; }
  // Build index of a scene name, -1 when the scene is not in the build list.
  int BuildIndex(std::string_view sceneName) const;

  float FixedStep() const { return fixedStep_; }
  Vec2 ReferenceResolution() const { return referenceResolution_; }

 private:
  std::array<std::string, kLayerCount> layers_;
  std::array<uint32_t, kLayerCount> collision_;
  std::vector<std::string> tags_;
  std::vector<std::string> scenes_;
  float fixedStep_ = 0.02f;
  Vec2 referenceResolution_{720.0f, 1280.0f};
};

}  // namespace engine
