#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Scene.h"

namespace engine {

class World;

enum class LoadSceneMode { Single, Additive };

// The scenes of a world. Scenes come from assets/scenes/<name>.json and are known by name or by their
// index in the project's build list. A single load destroys every loaded scene's objects except
// those kept with DontDestroyOnLoad; an additive load adds a scene. Loads requested during a frame
// happen at its end; outside a frame (start-up, tests) they happen at once.
class SceneManager {
 public:
  explicit SceneManager(World& world);
  ~SceneManager();

  Scene& ActiveScene() { return *active_; }
  bool SetActiveScene(Scene& scene);
  Scene* GetSceneByName(std::string_view name);
  Scene* GetSceneByBuildIndex(int buildIndex);
  // Loaded scenes (not counting the one of DontDestroyOnLoad objects).
  int SceneCount() const;
  Scene* GetSceneAt(int index);
  int SceneCountInBuildSettings() const;
  // A name outside the build list names the file scenes/NAME.json: it must be a plain file name.
  static bool IsPlainSceneName(std::string_view name);
  Scene& DontDestroyOnLoadScene() { return *dontDestroy_; }

  // Returns false (with a logged error) for a scene that is neither in the build list nor a file.
  bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  bool LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // An operation that completes when the scene is loaded (at the end of the frame); null when unknown.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                 LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene& scene);
  // Runs once, in the next scene load that builds a scene, after its objects are built and before any
  // of them wakes (and before the load's data errors are logged): for what they need when they wake
  // and a caller makes meanwhile (the simulator opens the profile while the scene builds). When it
  // returns false the load is given up: the built objects go without running a hook.
  void BeforeNextWake(std::function<bool()> ready) { beforeWake_ = std::move(ready); }
  // Builds a scene from a JSON document at once (tests, tools). Null when the data has errors.
  Scene* LoadSceneFromJson(const Json& doc, std::string name, LoadSceneMode mode,
                           std::vector<DataError>* errors = nullptr);

  Event<Scene&, LoadSceneMode> sceneLoaded;
  Event<Scene&> sceneUnloaded;
  Event<Scene&, Scene&> activeSceneChanged;
  // A requested load that failed: the name is unknown, or the scene's file or data has errors (logged).
  Event<const std::string&> sceneLoadFailed;

  // Scene of newly created root objects (the active scene).
  Scene* SceneForNewObjects() { return active_; }
  // Runs the loads and unloads requested during the frame (the world calls it at the frame's end).
  void ProcessPending();
  bool HasPending() const { return !pending_.empty(); }

 private:
  struct Request {
    std::string name;
    LoadSceneMode mode;
    Scene* unload = nullptr;
    std::shared_ptr<AsyncOperation> op;
  };
  bool Resolve(std::string_view name, std::string& sceneName, int& buildIndex) const;
  std::shared_ptr<AsyncOperation> Enqueue(std::string name, LoadSceneMode mode, Scene* unload);
  void Perform(Request& r);
  Scene* DoLoad(const std::string& name, LoadSceneMode mode, const Json* doc, std::vector<DataError>* errors);
  void DoUnload(Scene& scene);

  World& world_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::vector<std::unique_ptr<Scene>> retired_;  // unloaded scenes, kept so stale pointers stay valid
  Scene* active_ = nullptr;
  Scene* dontDestroy_ = nullptr;
  std::deque<Request> pending_;
  int nextHandle_ = 1;
  std::function<bool()> beforeWake_;
};

}  // namespace engine
