#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "engine/scene/Component.h"

namespace engine {

namespace component_cast_detail {

// What a cast from Component to T does for one dynamic type: where T sits inside it (T is a base at a
// fixed offset from the Component base of a complete object of that type), or that it is not a T.
struct Entry {
  const std::type_info* type = nullptr;
  std::ptrdiff_t offset = 0;
  bool isT = false;
};

// A small open-addressing table per T and thread, filled by one dynamic_cast per dynamic type seen:
// a memo of a pure function, so it never needs a reset. Once it is three quarters full, casts of new
// types go through dynamic_cast without being kept.
struct Memo {
  static constexpr size_t kSlots = 64;
  std::array<Entry, kSlots> slots{};
  size_t used = 0;
};

// A thread's memo for one T is made on its first cast to T and freed when the thread ends
// (ComponentCast.cpp): kept in the thread's own storage, the memos of every type (about 100 KB) were
// zeroed at the start of every thread, also of those that never cast (file readers, database openers).
// Sets *slot and returns it; null once the thread's memos are gone (a destructor run at its end).
Memo* NewMemo(Memo** slot);

template <class T>
inline constinit thread_local Memo* memo = nullptr;

inline size_t SlotOf(const std::type_info* type, size_t slots) {
  return (reinterpret_cast<uintptr_t>(type) >> 4) & (slots - 1);
}

}  // namespace component_cast_detail

// dynamic_cast<T*>(c) for a component (T a component type or an interface of one), answered without walking
// the class hierarchy after the first time a component of the same dynamic type has been cast to T
// (GetComponent asks it for every component of an object, every frame).
template <class T>
T* ComponentCast(Component* c) {
  static_assert(std::is_polymorphic_v<T>);
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, Component>) {
    return c;
  } else {
    if (!c) return nullptr;
    using namespace component_cast_detail;
    Memo* held = memo<U>;
    if (!held && !(held = NewMemo(&memo<U>))) return dynamic_cast<T*>(c);
    Memo& m = *held;
    const std::type_info* type = &typeid(*c);
    size_t i = SlotOf(type, Memo::kSlots);
    for (;;) {
      const Entry& e = m.slots[i];
      if (e.type == type)
        return e.isT ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset) : nullptr;
      if (!e.type) break;
      i = (i + 1) & (Memo::kSlots - 1);
    }
    T* t = dynamic_cast<T*>(c);
    if (m.used < Memo::kSlots * 3 / 4) {
      Entry& e = m.slots[i];
      e.type = type;
      e.isT = t != nullptr;
      e.offset = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : 0;
      ++m.used;
    }
    return t;
  }
}

template <class T>
const T* ComponentCast(const Component* c) {
  return ComponentCast<const T>(const_cast<Component*>(c));
}

}  // namespace engine
