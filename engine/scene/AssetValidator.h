#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Fields.h"

namespace engine {

class GameObject;
class World;

// Checks asset files without running the game: every file of every known kind, or the named files.
// Each kind is a folder of assets/ with a check for one file; the engine adds scenes and templates,
// other parts of the engine add theirs (materials, animation controllers, ...).
class AssetValidator {
 public:
  // Checks one asset by name inside a scratch world whose assets folder is the one being checked.
  using Check = std::function<void(World& world, const std::string& name, std::vector<DataError>& errors)>;

  // A kind whose files are folder/<name><extension>.
  static void AddKind(std::string folder, Check check, std::string extension = ".json");
  // A rule over a whole scene once it is built and its references are resolved, for data that loads
  // but cannot work (the game adds its own: a level nobody can finish).
  using SceneRule = std::function<void(const std::vector<GameObject*>& roots, const std::string& file,
                                       std::vector<DataError>& errors)>;
  static void AddSceneRule(SceneRule rule);
  // Every asset of assetsDir: project.json, the build list and every file of every kind.
  static std::vector<DataError> ValidateAll(const std::filesystem::path& assetsDir);
  // Only the given files (paths inside assetsDir, or project.json).
  static std::vector<DataError> ValidateFiles(const std::filesystem::path& assetsDir,
                                              const std::vector<std::filesystem::path>& files);

  // Builds a scene document without waking it; errors name the file and JSON path.
  static void CheckScene(World& world, const std::string& name, std::vector<DataError>& errors);
  static void CheckTemplate(World& world, const std::string& name, std::vector<DataError>& errors);
};

}  // namespace engine
