#pragma once

#include <string>
#include <vector>

namespace engine {

// Class-wide (static) state of game classes belongs to the world that runs: every World constructor
// runs each registered reset (values back to their defaults) and every World destructor runs each
// registered clear-events hook (class-wide events lose their listeners). A class registers once, in
// one line at the end of its own definition:
//
//   class GridManager {
//    public:
//     static inline int COUNT = 9;
//     static void ResetClassState() { COUNT = 9; }
//     ENGINE_CLASS_STATE(GridManager, &GridManager::ResetClassState, nullptr);
//   };
class ClassStateRegistry {
 public:
  using Hook = void (*)();

  static ClassStateRegistry& Get();

  // Either hook may be null.
  void Add(const char* name, Hook reset, Hook clearEvents);
  void ResetAll() const;
  void ClearAllEvents() const;
  // The registered classes in registration order (one entry per registration).
  std::vector<std::string> Names() const;

 private:
  struct Entry {
    const char* name;
    Hook reset;
    Hook clearEvents;
  };
  std::vector<Entry> entries_;
};

// Registers a class's hooks when the program starts (see ENGINE_CLASS_STATE).
struct ClassStateRegistration {
  ClassStateRegistration(const char* name, ClassStateRegistry::Hook reset,
                         ClassStateRegistry::Hook clearEvents) {
    ClassStateRegistry::Get().Add(name, reset, clearEvents);
  }
  // A class template odr-uses its registration (e.g. from a hook) so that every instantiation registers.
  void Use() const {}
};

}  // namespace engine

// Inside a class definition, after the members it resets: registers the class's reset and clear-events
// hooks (functions without arguments, or null) with the class-state registry.
#define ENGINE_CLASS_STATE(Class, reset, clearEvents)                      \
  static inline const ::engine::ClassStateRegistration engineClassState_ { \
#Class, reset, clearEvents                                             \
  }
