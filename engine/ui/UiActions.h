#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Type.h"

namespace engine {

// The argument kinds a method bound from data can take.
enum class ActionArg { None, Bool, Int, Float, String };

// One argument value for a bound method.
struct ActionValue {
  ActionArg kind = ActionArg::None;
  bool b = false;
  int i = 0;
  float f = 0.0f;
  std::string s;

  static ActionValue Of(bool v) { return {ActionArg::Bool, v, v ? 1 : 0, v ? 1.0f : 0.0f, {}}; }
  static ActionValue Of(int v) { return {ActionArg::Int, v != 0, v, static_cast<float>(v), {}}; }
  static ActionValue Of(float v) {
    return {ActionArg::Float, v != 0.0f, static_cast<int>(std::lround(v)), v, {}};
  }
  static ActionValue Of(const std::string& v) { return {ActionArg::String, false, 0, 0.0f, v}; }
  // Whether a value of kind `from` can be passed to a method taking `to` (numbers convert, bools take
  // numbers as non-zero, strings only go to strings).
  static bool Converts(ActionArg from, ActionArg to);
};

const char* ActionArgName(ActionArg kind);

// A method of a component type that interface events may call from scene data, e.g. a button's
// "onClick": [{"target": {"ref": "ui"}, "component": "UIManager", "method": "ClickRestart"}].
struct ActionInfo {
  std::string component;  // the registered type name; "GameObject" for the object's own methods
  std::string method;
  ActionArg arg = ActionArg::None;
  // The component on the target object (null when it has none); unused for "GameObject" methods.
  std::function<Component*(GameObject&)> find;
  // Calls the method; target is the found component, or null for "GameObject" methods.
  std::function<void(GameObject&, Component*, const ActionValue&)> call;
};

// The methods that data may bind to interface events. One per process, like the type registry: methods
// are facts of their classes. The engine registers GameObject.SetActive(bool); the game registers its
// own with Register after its component types.
class UiActions {
 public:
  static UiActions& Get();

  // Registers a method of the component type T, which must be registered in the TypeRegistry (its
  // data name is the component name). Methods take nothing, or one bool, int, float or string.
  template <class T>
  void Register(std::string method, void (T::*fn)());
  template <class T, class A>
  void Register(std::string method, void (T::*fn)(A));

  const ActionInfo* Find(std::string_view component, std::string_view method) const;
  // The names of a component's methods, for messages.
  std::string MethodNames(std::string_view component) const;

  void Add(ActionInfo info);

 private:
  UiActions();
  template <class T>
  ActionInfo Base(std::string method);
  std::vector<std::unique_ptr<ActionInfo>> actions_;
  std::unordered_map<std::string, ActionInfo*> byKey_;
};

// ---- templates ---------------------------------------------------------------------------------

template <class T>
ActionInfo UiActions::Base(std::string method) {
  static_assert(std::is_base_of_v<Component, T>, "bound methods belong to components");
  ActionInfo info;
  const TypeInfo* type = TypeRegistry::Get().Of<T>();
  info.component = type ? type->name : std::string();
  info.method = std::move(method);
  info.find = [](GameObject& go) -> Component* { return go.GetComponent<T>(); };
  return info;
}

template <class T>
void UiActions::Register(std::string method, void (T::*fn)()) {
  ActionInfo info = Base<T>(std::move(method));
  info.arg = ActionArg::None;
  info.call = [fn](GameObject&, Component* c, const ActionValue&) { (static_cast<T*>(c)->*fn)(); };
  Add(std::move(info));
}

template <class T, class A>
void UiActions::Register(std::string method, void (T::*fn)(A)) {
  using V = std::remove_cvref_t<A>;
  ActionInfo info = Base<T>(std::move(method));
  if constexpr (std::is_same_v<V, bool>) {
    info.arg = ActionArg::Bool;
    info.call = [fn](GameObject&, Component* c, const ActionValue& v) { (static_cast<T*>(c)->*fn)(v.b); };
  } else if constexpr (std::is_integral_v<V>) {
    info.arg = ActionArg::Int;
    info.call = [fn](GameObject&, Component* c, const ActionValue& v) {
      (static_cast<T*>(c)->*fn)(static_cast<V>(v.i));
    };
  } else if constexpr (std::is_floating_point_v<V>) {
    info.arg = ActionArg::Float;
    info.call = [fn](GameObject&, Component* c, const ActionValue& v) {
      (static_cast<T*>(c)->*fn)(static_cast<V>(v.f));
    };
  } else {
    static_assert(std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view>,
                  "bound methods take nothing, or one bool, int, float or string");
    info.arg = ActionArg::String;
    info.call = [fn](GameObject&, Component* c, const ActionValue& v) { (static_cast<T*>(c)->*fn)(v.s); };
  }
  Add(std::move(info));
}

}  // namespace engine
