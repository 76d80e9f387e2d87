#pragma once

#include <string>

#include "engine/core/ClassState.h"
#include "engine/core/Log.h"
#include "engine/scene/Type.h"
#include "engine/scene/World.h"

// How a scene singleton behaves: it lives and dies with its scene, or the first one survives scene loads.
enum class SingletonType { Usual = 0, DontDestroyOnLoad = 1 };

template <>
struct engine::EnumNames<SingletonType> {
  static constexpr std::array<const char*, 2> names{"Usual", "DontDestroyOnLoad"};
};

namespace game_detail {
// The registered type name of T (its class name), for log lines.
template <class T>
std::string SingletonName() {
  if (const engine::TypeInfo* t = engine::TypeRegistry::Get().Of<T>()) return t->name;
  return typeid(T).name();
}
}  // namespace game_detail

// Base of every scene-wide manager: one object of T lives in the loaded scene and everyone reaches it
// through Instance().
template <class T>
class BehaviourSingleton : public engine::Behaviour {
 public:
  using SingletonType = ::SingletonType;

  SingletonType singletonType = SingletonType::Usual;
  static inline bool NEED_DEBUG = false;

  template <class F>
  static void Describe(F& f) {
    f.Field("singletonType", &BehaviourSingleton::singletonType);
  }

  // The registered instance; searches the loaded scene when none is registered (and logs an error
  // when there is none). May return null.
  static T* Instance() {
    engineClassState_.Use();
    if (T* t = _instance.Get()) return t;
    engine::World* world = engine::World::Current();
    T* found = world ? world->FindObjectOfType<T>() : nullptr;
    _instance = found;
    const std::string name = game_detail::SingletonName<T>();
    if (found && NEED_DEBUG)
      engine::Log::Info(
          "Instance of " + name +
          " was requested before its creation hook ran and had to be found by a scene search, which "
          "costs time: change the order of script execution");
    if (!found)
      engine::Log::Error("Instance of " + name +
                         " Singleton hasn't been found. Make sure that there's one object of " + name +
                         " on the scene before trying to access it");
    return found;
  }

  // True when an instance is registered (a destroyed one does not count); never searches.
  static bool IsInitiated() { return static_cast<bool>(_instance); }

  void Awake() override {
    engineClassState_.Use();
    T* self = static_cast<T*>(this);
    if (!_instance) {
      _instance = self;
      if (singletonType == SingletonType::DontDestroyOnLoad) {
        GetTransform().SetParent(nullptr);
        GetWorld().DontDestroyOnLoad(GetGameObject());
      }
      return;
    }
    if (_instance.Get() == self) return;
    const std::string name = game_detail::SingletonName<T>();
    if (singletonType == SingletonType::DontDestroyOnLoad) {
      if (NEED_DEBUG)
        engine::Log::Info("Scene object " + GetGameObject().Name() +
                          " is destroyed as the second instance of the " + name + " singleton");
      GetWorld().Destroy(&GetGameObject());
    } else {
      if (NEED_DEBUG)
        engine::Log::Info("The " + name + " component of " + GetGameObject().Name() +
                          " is destroyed as the second instance of " + name);
      GetWorld().Destroy(this);
    }
  }

 protected:
  static inline engine::Ref<T> _instance;

 public:
  static void ResetClassState() {
    _instance = nullptr;
    NEED_DEBUG = false;
  }

 private:
  // every instantiation registers (Instance and Awake use it)
  ENGINE_CLASS_STATE(BehaviourSingleton, &BehaviourSingleton::ResetClassState, nullptr);
};
