#pragma once

#include <string>
#include <vector>

namespace engine {

class GameObject;
class World;

// A loaded scene: a name, its build index and the root objects that belong to it.
class Scene {
 public:
  Scene(World& world, std::string name, int buildIndex, int handle)
      : world_(&world), name_(std::move(name)), buildIndex_(buildIndex), handle_(handle) {}

  const std::string& Name() const { return name_; }
  int BuildIndex() const { return buildIndex_; }
  int Handle() const { return handle_; }
  bool IsLoaded() const { return loaded_; }
  std::vector<GameObject*> GetRootGameObjects() const;
  int RootCount() const { return static_cast<int>(GetRootGameObjects().size()); }

 private:
  friend class SceneManager;
  World* world_;
  std::string name_;
  int buildIndex_;
  int handle_;
  bool loaded_ = true;
};

}  // namespace engine
