/*
 * Owns a world's scenes and carries out their loading, unloading and choice of active scene. Load
 * and unload requests become entries of a queue, which is emptied at once outside a frame and
 * otherwise when ProcessPending runs. Perform then hands each entry to DoLoad or DoUnload and
 * finishes its operation. LoadSceneFromJson goes straight to DoLoad, past the queue. Throughout,
 * active_ must point at a loaded scene once an operation ends, so an empty "Untitled" scene is
 * created whenever none would be left.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"

namespace engine {

SceneManager::SceneManager(World& world) : world_(world) {
  // The persistent scene takes handle 0, while nextHandle_ starts at 1 for the others. Raw
  // pointers to scenes stay valid when the vector grows, because each Scene is a separate heap
  // object.
  scenes_.push_back(std::make_unique<Scene>(world, "DontDestroyOnLoad", -1, 0));
  dontDestroy_ = scenes_.back().get();
  scenes_.push_back(std::make_unique<Scene>(world, "Untitled", -1, nextHandle_++));
  active_ = scenes_.back().get();
}

SceneManager::~SceneManager() = default;

// Choosing the scene that is already active succeeds without raising the event.
bool SceneManager::SetActiveScene(Scene& scene) {
  if (!scene.loaded_ || &scene == dontDestroy_) return false;
  Scene* previous = active_;
  active_ = &scene;
  if (previous != active_) activeSceneChanged.Invoke(*previous, scene);
  return true;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
  for (auto& s : scenes_)
    if (s.get() != dontDestroy_ && s->loaded_ && s->name_ == name) return s.get();
  return nullptr;
}

// Scenes outside the build list carry index -1, so a negative argument must match nothing.
Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) {
  for (auto& s : scenes_)
    if (s.get() != dontDestroy_ && s->loaded_ && s->buildIndex_ == buildIndex && buildIndex >= 0)
      return s.get();
  return nullptr;
}

int SceneManager::SceneCount() const {
  int n = 0;
  for (auto& s : scenes_) n += s.get() != dontDestroy_ && s->loaded_;
  return n;
}

// The index is counted down only on scenes that SceneCount also counts, because the test
// short-circuits. With A and B loaded, index 1 is compared and lowered to 0 at A, then matches at
// B.
Scene* SceneManager::GetSceneAt(int index) {
  for (auto& s : scenes_)
    if (s.get() != dontDestroy_ && s->loaded_ && index-- == 0) return s.get();
  return nullptr;
}

int SceneManager::SceneCountInBuildSettings() const {
  return static_cast<int>(world_.GetProject().BuildList().size());
}

// The explicit length 3 makes the NUL part of the searched characters; without it the literal
// would end before it.
bool SceneManager::IsPlainSceneName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Names in the build list are accepted before the plain-name check. For others the file must
// exist, and the error_code overload turns a file system error into false instead of an exception.
bool SceneManager::Resolve(std::string_view name, std::string& sceneName, int& buildIndex) const {
  sceneName = std::string(name);
  buildIndex = world_.GetProject().BuildIndex(name);
  if (buildIndex >= 0) return true;
  if (!IsPlainSceneName(name)) return false;  // a name never reaches outside the scenes folder
  std::error_code ec;
  return std::filesystem::exists(world_.GetAssets().PathOf("scenes", name), ec);
}

// Outside a frame the request has already run when this returns, so the operation may come back
// finished.
std::shared_ptr<AsyncOperation> SceneManager::Enqueue(std::string name, LoadSceneMode mode, Scene* unload) {
  auto op = std::make_shared<AsyncOperation>();
  pending_.push_back({std::move(name), mode, unload, op});
  if (!world_.InFrame()) ProcessPending();
  return op;
}

// True means that the request was accepted; the load itself can still fail later and raise
// sceneLoadFailed.
bool SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  return LoadSceneAsync(name, mode) != nullptr;
}

bool SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  return LoadSceneAsync(buildIndex, mode) != nullptr;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  std::string sceneName;
  int index = -1;
  if (!Resolve(name, sceneName, index)) {
    if (!IsPlainSceneName(name)) {
      Log::Error("Scene '" + std::string(name) +
                 "' couldn't be loaded: a scene's name is a file name of the scenes folder (no '/', '\\', "
                 "'..' or NUL)");
      sceneLoadFailed.Invoke(std::string(name));
      return nullptr;
    }
    Log::Error("Scene '" + std::string(name) +
               "' couldn't be loaded: it is not in the build list of project.json and has no file " +
               world_.GetAssets().PathOf("scenes", name).string());
    sceneLoadFailed.Invoke(std::string(name));
    return nullptr;
  }
  return Enqueue(sceneName, mode, nullptr);
}

// A bad index is reported to sceneLoadFailed as text such as "#7", since there is no name to give.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  const auto& list = world_.GetProject().BuildList();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded: the build list has " + std::to_string(list.size()) + " scenes");
    sceneLoadFailed.Invoke("#" + std::to_string(buildIndex));
    return nullptr;
  }
  return LoadSceneAsync(list[static_cast<size_t>(buildIndex)], mode);
}

// The count is taken at request time. With two scenes loaded, unloads of both in one frame are
// both accepted, and the second leaves DoUnload to create "Untitled".
std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene& scene) {
  if (!scene.loaded_ || &scene == dontDestroy_) return nullptr;
  if (SceneCount() <= 1) {
    Log::Warning("Unloading the last loaded scene '" + scene.name_ + "' is not supported");
    return nullptr;
  }
  return Enqueue(scene.name_, LoadSceneMode::Additive, &scene);
}

Scene* SceneManager::LoadSceneFromJson(const Json& doc, std::string name, LoadSceneMode mode,
                                       std::vector<DataError>* errors) {
  return DoLoad(name, mode, &doc, errors);
}

// Each request leaves the queue before it runs, because handlers may queue more or re-enter this
// method. Requests added meanwhile are handled by the same loop.
void SceneManager::ProcessPending() {
  while (!pending_.empty()) {
    Request r = std::move(pending_.front());
    pending_.pop_front();
    Perform(r);
  }
}

void SceneManager::Perform(Request& r) {
  if (r.unload) {
    // the scene may be gone already (unloaded twice, or a single load replaced it)
    bool exists = false;
    for (auto& s : scenes_) exists |= s.get() == r.unload && s->loaded_;
    if (exists) DoUnload(*r.unload);
    r.op->Finish(exists);
    return;
  }
  Scene* scene = DoLoad(r.name, r.mode, nullptr, nullptr);
  r.op->Finish(scene != nullptr);
  if (!scene) sceneLoadFailed.Invoke(r.name);
}

void SceneManager::DoUnload(Scene& scene) {
  for (GameObject* g : scene.GetRootGameObjects()) world_.DestroyImmediate(g);
  // Cleared before the search below, so the scene can't be chosen as its own successor.
  scene.loaded_ = false;
  if (active_ == &scene) {
    active_ = nullptr;
    for (auto& s : scenes_)
      if (s.get() != dontDestroy_ && s->loaded_) {
        active_ = s.get();
        break;
      }
    if (!active_) {
      scenes_.push_back(std::make_unique<Scene>(world_, "Untitled", -1, nextHandle_++));
      active_ = scenes_.back().get();
    }
    activeSceneChanged.Invoke(scene, *active_);
  }
  sceneUnloaded.Invoke(scene);
  // keep the Scene object alive until the end of this call chain: handlers may still read it
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& p) { return p.get() == &scene; });
  if (it != scenes_.end()) {
    retired_.push_back(std::move(*it));
    scenes_.erase(it);
  }
}

Scene* SceneManager::DoLoad(const std::string& name, LoadSceneMode mode, const Json* doc,
                            std::vector<DataError>* errorsOut) {
  std::vector<DataError> localErrors;
  std::vector<DataError>& errors = errorsOut ? *errorsOut : localErrors;
  // The caller's list may already hold errors, so only growth past this mark counts as failure.
  // With 2 old entries, a good load ends with 2 and succeeds.
  const size_t before = errors.size();
  std::string file = name;
  if (!doc) {
    const auto path = world_.GetAssets().PathOf("scenes", name);
    file = path.string();
    doc = world_.GetAssets().LoadJson(path, errors);
    // An unreadable file gives up here, before a single load has destroyed anything, so the
    // current scenes stay.
    if (!doc) {
      for (size_t i = before; i < errors.size(); ++i) Log::Error(errors[i].ToString());
      return nullptr;
    }
  }

  if (mode == LoadSceneMode::Single) {
    // The scenes are gathered first, since handlers called in the next loop may change scenes_.
    std::vector<Scene*> old;
    for (auto& s : scenes_)
      if (s.get() != dontDestroy_ && s->loaded_) old.push_back(s.get());
    for (Scene* s : old) {
      for (GameObject* g : s->GetRootGameObjects()) world_.DestroyImmediate(g);
      s->loaded_ = false;
      sceneUnloaded.Invoke(*s);
    }
    // Moving a scene to retired_ leaves a null pointer behind, which the erase below removes.
    for (auto& p : scenes_)
      if (p.get() != dontDestroy_ && !p->loaded_) retired_.push_back(std::move(p));
    std::erase_if(scenes_, [](const auto& p) { return p == nullptr; });
    active_ = nullptr;
  }

  scenes_.push_back(
      std::make_unique<Scene>(world_, name, world_.GetProject().BuildIndex(name), nextHandle_++));
  Scene* scene = scenes_.back().get();
  Scene* previousActive = active_;
  active_ = scene;  // new root objects go into it while building

  ReadContext ctx(file, errors, &world_.GetAssets());
  ReadContext::Scope scope;
  ctx.SetScope(&scope);
  // References are resolved by RunFixups only after the whole scene is built, so an entry can
  // refer to an object that comes later in the file.
  std::vector<GameObject*> roots = SceneLoader::BuildScene(world_, *doc, ctx);
  ctx.RunFixups();

  // the caller's step runs also when the data had errors, so what it logs comes before them
  const bool ready = !beforeWake_ || std::exchange(beforeWake_, nullptr)();
  if (!ready || errors.size() > before) {
    for (size_t i = before; i < errors.size(); ++i) Log::Error(errors[i].ToString());
    // Newest first, the reverse of the build order. The new scene is then dropped from the end of
    // scenes_, and the earlier active scene returns; after a single load there is none, hence
    // "Untitled".
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
      world_.DestroyImmediate(*it);  // staged: no hooks
    scene->loaded_ = false;
    scenes_.pop_back();
    active_ = previousActive;
    if (!active_) {
      scenes_.push_back(std::make_unique<Scene>(world_, "Untitled", -1, nextHandle_++));
      active_ = scenes_.back().get();
    }
    return nullptr;
  }

  if (mode == LoadSceneMode::Additive && previousActive) active_ = previousActive;
  // Set before waking, so that objects reading it as they wake see this load's time.
  if (mode == LoadSceneMode::Single) world_.GetTime().sceneLoadTime = world_.GetTime().time;
  world_.WakeAll(roots);
  sceneLoaded.Invoke(*scene, mode);
  world_.sceneLoaded.Invoke(*scene);
  return scene;
}

}  // namespace engine
