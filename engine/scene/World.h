#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/InputState.h"
#include "engine/routines/Routine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SystemOrder.h"

namespace engine {

class Assets;
class Project;
class SceneManager;
class Scheduler;
class StoredSettings;
class TweenManager;
class CopyContext;
class World;
struct Template;

// A part of the engine that takes part in the frame (physics, rendering, audio, ...). Systems are
// owned by the world, one per place, and called in the order of their places (SystemOrder.h), however
// late or early each was created. Every system class declares its place:
//   static constexpr SystemOrder kOrder = SystemOrder::Physics;
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  SystemOrder Place() const { return place_; }

  virtual void BeginFrame(World&) {}                 // after input, before the fixed steps
  virtual void FixedStep(World&, float /*dt*/) {}    // after every behaviour's FixedUpdate
  virtual void AfterUpdate(World&, float /*dt*/) {}  // after Update hooks, routines and tweens
  virtual void Render(World&) {}                     // after LateUpdate
  virtual void EndFrame(World&) {}                   // after deferred destructions
  virtual void OnLayerChanged(GameObject&) {}
  virtual void OnActiveChanged(GameObject&) {}
  virtual void OnObjectDestroyed(GameObject&) {}

 private:
  friend class World;
  SystemOrder place_{};
  const void* key_ = nullptr;  // the system's class (see World::SystemKey)
};

struct WorldConfig {
  std::filesystem::path assetsDir;  // empty: built-in project defaults, no asset files
  uint64_t seed = 1;
};

// One game world: every scene object, the scenes, time, the random source, input and the engine's
// systems. The engine reaches everything through it; a process normally has one (tests make their own).
//
// Frame order (Step):
//   1. input was filled by the caller; systems' BeginFrame; pending Start hooks;
//   2. fixed steps while the accumulator holds one: FixedUpdate of every behaviour, systems'
//      FixedStep (physics steps and delivers contacts), routines waiting for the step;
//   3. Update of every behaviour (Start first where still pending), routines, delayed calls, tweens,
//      systems' AfterUpdate;
//   4. LateUpdate of every behaviour; systems' Render;
//   5. deferred and due delayed destructions, pending scene loads; systems' EndFrame (stored
//      settings commit there).
// Behaviours run in creation order; hooks of objects created during a phase start with the next one.
// Systems run in the order of their places (SystemOrder.h) in every phase.
// Creating a world resets the class-wide state of every registered class; destroying it clears their
// class-wide events (ClassState.h).
class World {
 public:
  explicit World(WorldConfig config = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world of this process: the one created last that is still alive (for class-wide game code).
  static World* Current();

  const WorldConfig& Config() const { return config_; }
  Time& GetTime() { return time_; }
  const Time& GetTime() const { return time_; }
  Random& GetRandom() { return random_; }
  InputState& Input() { return input_; }
  const InputState& Input() const { return input_; }
  Project& GetProject() { return *project_; }
  Assets& GetAssets() { return *assets_; }
  SceneManager& Scenes() { return *scenes_; }
  TweenManager& Tweens() { return *tweens_; }
  Scheduler& Routines() { return *scheduler_; }
  // The stored settings of the player's profile; a world without a profile (tests, tools) gets a store
  // that lives in memory.
  StoredSettings& Settings();
  // Uses the app's store (which must outlive the world).
  void SetSettings(StoredSettings* settings) { settings_ = settings; }

  // ---- objects ----
  // Creates an active object at the root (or under parent), in the active scene.
  GameObject* CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
  // Deep copy of an object with its children and components; references inside the copy point into it.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);
  // An object built from a template asset (null with logged errors when the data is bad).
  GameObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);
  GameObject* Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);
  GameObject* InstantiateTemplate(std::string_view templateName, Transform* parent = nullptr);

  // Destroys an object (with its children) or a component at the end of the frame, or after delay
  // seconds of game time.
  void Destroy(Object* target, float delaySeconds = 0.0f);
  void Destroy(const GameObject& go, float delaySeconds = 0.0f) {
    Destroy(const_cast<GameObject*>(&go), delaySeconds);
  }
  // Destroys at once (engine use: scene unloads, world shutdown).
  void DestroyImmediate(Object* target);
  // Keeps a root object alive across single scene loads (it moves to the "DontDestroyOnLoad" scene).
  void DontDestroyOnLoad(GameObject& go);

  // Root objects in creation order (all scenes).
  const std::vector<GameObject*>& Roots() const {
    if (rootHoles_) CompactRoots();
    return roots_;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  // Active objects with the tag, in hierarchy order.
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  // An active object by name, or by a path "Parent/Child".
  GameObject* Find(std::string_view nameOrPath) const;
  // Calls fn for every live object, depth first from the roots.
  void ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive = true) const;
  // The first live object, in the same order, for which stopAt is true (the walk ends there); null
  // for none.
  GameObject* FirstObject(const std::function<bool(GameObject&)>& stopAt, bool includeInactive = true) const;

  // ---- frame ----
  // Runs one frame of dt seconds of real time (scaled by the time scale).
  void Step(float realDeltaSeconds);
  // Frames of 1/60 s until seconds of game time have passed.
  void Advance(float seconds, float frameSeconds = 1.0f / 60.0f);
  bool InFrame() const { return inFrame_; }

  // Adds a system at its declared place (S::kOrder). A place holds one system: adding a second one of
  // the same class logs an error and returns the first.
  template <class S, class... Args>
  S& AddSystem(Args&&... args) {
    if (S* existing = GetSystem<S>()) {
      ReportSystemTwice(S::kOrder);
      return *existing;
    }
    auto s = std::make_unique<S>(std::forward<Args>(args)...);
    S& ref = *s;
    PlaceSystem(std::move(s), S::kOrder, SystemKey<S>());
    return ref;
  }
  // The world's system of class S, or null; constant time.
  template <class S>
  S* GetSystem() const {
    const auto& slot = systemSlots_[static_cast<size_t>(S::kOrder)];
    return slot && slot->key_ == SystemKey<S>() ? static_cast<S*>(slot.get()) : nullptr;
  }
  // The systems in frame order.
  const std::vector<WorldSystem*>& Systems() const { return systems_; }

  // Raised after a scene finished loading (the scene's objects exist and have run Awake/OnEnable).
  Event<Scene&> sceneLoaded;

  // ---- for the engine's own parts ----
  // An object that is being built from data: no hooks run until Wake is called on its root.
  GameObject* CreateStagedObject(std::string name, Transform* parent);
  void NotifyLayerChanged(GameObject& go);
  // Awake/OnEnable for freshly built, staged trees (every tree is marked active before any hook runs).
  void Wake(GameObject& root);
  void WakeAll(const std::vector<GameObject*>& roots);
  void RegisterComponent(Component& c);
  void OnEnableBehaviour(Behaviour& b);
  void OnDisableBehaviour(Behaviour& b, bool objectDeactivated);
  void UpdateActive(GameObject& go, bool parentActive);
  void MoveToScene(GameObject& root, Scene* scene);

  // Grows with every change to what the interface lays out: a write to an object the last layout
  // visited (its pose, parent, children, components, their enabled state) or to an interface
  // component's own layout values. UiSystem lays out again only when it moved.
  uint64_t UiChanges() const { return uiChanges_; }
  void NoteUiChange() { ++uiChanges_; }

 private:
  friend class GameObject;
  friend class SceneManager;
  friend class Transform;
  template <class S>
  static const void* SystemKey() {
    static constexpr char key = 0;
    return &key;
  }
  void PlaceSystem(std::unique_ptr<WorldSystem> system, SystemOrder place, const void* key);
  [[noreturn]] void ReportSystemClash(SystemOrder place) const;
  void ReportSystemTwice(SystemOrder place) const;
  // Calls fn(system) for every system in frame order; systems added meanwhile join at their place.
  template <class Fn>
  void ForEachSystem(Fn&& fn) {
    for (size_t i = 0; i < systemSlots_.size(); ++i)
      if (WorldSystem* s = systemSlots_[i].get()) fn(*s);
  }
  // One pass of a behaviour hook over every enabled behaviour in creation order (see WorldFrame.cpp).
  enum class Pass { Fixed, Frame, Late };
  void RunBehaviours(Pass pass);
  void RunPendingStarts();
  void ProcessDestroyQueue();
  void DestroyNow(GameObject& go);
  void DestroyComponentNow(Component& c);
  void CompactBehaviours();
  // Takes b off one pass list (the slot is closed when the lists are compacted).
  void DropFromPass(Behaviour& b, size_t pass);
  void ForgetBehaviour(Behaviour& b);
  void RunActivationHooks(GameObject& go);
  bool AllAwake(const GameObject& go) const;
  void AttachToRoots(GameObject& go);
  void DetachFromRoots(GameObject& go);
  void CompactRoots() const;
  GameObject* CopyTree(const GameObject& original, Transform* parent, CopyContext& ctx);
  void CopyComponents(const GameObject& original, CopyContext& ctx);

  WorldConfig config_;
  Time time_;
  Random random_;
  InputState input_;
  std::unique_ptr<Project> project_;
  std::unique_ptr<Assets> assets_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<TweenManager> tweens_;
  StoredSettings* settings_ = nullptr;
  std::unique_ptr<StoredSettings> ownSettings_;
  std::array<std::unique_ptr<WorldSystem>, kSystemPlaces> systemSlots_;  // by place
  std::vector<WorldSystem*> systems_;                                    // the filled slots in order

  // Owned: every root object. A root that leaves a place other than the last leaves a hole (null) that
  // the next compaction closes, so removing many roots stays linear; the list never ends in a hole.
  mutable std::vector<GameObject*> roots_;
  mutable size_t rootHoles_ = 0;
  // Per pass (fixed, frame, after-frame): the behaviours that pass may still call, in creation order;
  // null where one died or turned out to keep the empty hook (closed at the end of the frame).
  std::array<std::vector<Behaviour*>, 3> passes_;
  std::vector<Behaviour*> pendingStarts_;
  struct PendingDestroy {
    Ref<Object> target;
    double at;
  };
  std::vector<PendingDestroy> delayedDestroys_;
  std::vector<Ref<Object>> destroyQueue_;
  double fixedAccumulator_ = 0;
  bool inFrame_ = false;
  bool behavioursDirty_ = false;
  bool shuttingDown_ = false;
  uint64_t uiChanges_ = 0;
  World* previousCurrent_ = nullptr;
};

// ---- templates ---------------------------------------------------------------------------------

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  T* found = nullptr;
  ForEachObject(
      [&](GameObject& go) {
        if (found || !go.IsAlive()) return;
        if (!includeInactive && !go.ActiveInHierarchy()) return;
        if (T* c = go.GetComponent<T>()) found = c;
      },
      includeInactive);
  return found;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  ForEachObject(
      [&](GameObject& go) {
        if (!go.IsAlive() || (!includeInactive && !go.ActiveInHierarchy())) return;
        std::vector<T*> here;
        go.GetComponents(here);
        out.insert(out.end(), here.begin(), here.end());
      },
      includeInactive);
  return out;
}

}  // namespace engine
