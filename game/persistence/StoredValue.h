#pragma once

#include <type_traits>
#include <vector>

#include "engine/core/Event.h"

namespace persistence_detail {
// Asks the live save system for a (debounced) write of the document.
void RequestSave();

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};
}  // namespace persistence_detail

// A leaf of the save document: a value with a change event. Setting an equal value does nothing;
// a change requests a save of the document, then raises OnValueChanged with the new value.
template <class T>
class StoredValue {
 public:
  StoredValue() : value() {}
  explicit StoredValue(T initial) : value(std::move(initial)) {}

  engine::Event<T> OnValueChanged;

  const T& Value() const { return value; }
  // A list is one object: assigning any list but itself is a change (its contents are not compared).
  void SetValue(const T& x) {
    if constexpr (persistence_detail::IsList<T>::value) {
      if (&x == &value) return;
    } else {
      if (x == value) return;
    }
    value = x;
    persistence_detail::RequestSave();
    OnValueChanged.Invoke(value);
  }
  // Changing a list in place: the caller then saves with SLS::Save().
  T& MutableValue() { return value; }
  // For the document reader: no save, no event.
  void Load(T x) { value = std::move(x); }

 private:
  T value;
};
