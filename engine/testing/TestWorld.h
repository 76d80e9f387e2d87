#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/scene/Assets.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

namespace engine {

// A world for tests and tools: load a scene or a template, step frames or seconds, feed the pointer.
class TestWorld {
 public:
  explicit TestWorld(WorldConfig config = {}) : world_(std::move(config)) {}

  World& world() { return world_; }
  World* operator->() { return &world_; }

  // Loads a scene from the assets folder at once; false (errors logged) when it cannot.
  bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single) {
    return world_.Scenes().LoadScene(name, mode) && world_.Scenes().GetSceneByName(name) != nullptr;
  }
  Scene* LoadSceneJson(const Json& doc, std::string name = "Test", LoadSceneMode mode = LoadSceneMode::Single,
                       std::vector<DataError>* errors = nullptr) {
    return world_.Scenes().LoadSceneFromJson(doc, std::move(name), mode, errors);
  }
  GameObject* Spawn(std::string_view templateName, Transform* parent = nullptr) {
    return world_.InstantiateTemplate(templateName, parent);
  }

  void Frames(int count, float frameSeconds = 1.0f / 60.0f) {
    for (int i = 0; i < count; ++i) world_.Step(frameSeconds);
  }
  void Seconds(float seconds, float frameSeconds = 1.0f / 60.0f) { world_.Advance(seconds, frameSeconds); }

  // Pointer input for the next frame (pixels, origin lower-left).
  void PointerDown(Vec2 position) { world_.Input().SetPointer(position, true); }
  void PointerMove(Vec2 position) { world_.Input().SetPointer(position, world_.Input().pointerHeld); }
  void PointerUp(Vec2 position) { world_.Input().SetPointer(position, false); }

 private:
  World world_;
};

}  // namespace engine
