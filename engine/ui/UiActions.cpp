/*
 * Keeps the process-wide table of methods that scene data may call by name, and the rule for which
 * argument kinds convert. Registrations end in Add, which owns each entry on the heap and indexes
 * it as "component.method", the key Find builds again. Pointers from Find can be kept: entries are
 * not removed, and registering a name again overwrites its entry in place.
 */
#include "engine/ui/UiActions.h"

#include "engine/core/Log.h"

namespace engine {

bool ActionValue::Converts(ActionArg from, ActionArg to) {
  if (to == ActionArg::None) return true;
  if (from == to) return true;
  const auto number = [](ActionArg k) {
    return k == ActionArg::Bool || k == ActionArg::Int || k == ActionArg::Float;
  };
  // ActionValue::Of fills b, i and f for each number kind, so any pair works: a float 2.6 also
  // carries i = 3 and b = true.
  return number(from) && number(to);
}

const char* ActionArgName(ActionArg kind) {
  switch (kind) {
    case ActionArg::None:
      return "nothing";
    case ActionArg::Bool:
      return "a bool";
    case ActionArg::Int:
      return "an integer";
    case ActionArg::Float:
      return "a number";
    case ActionArg::String:
      return "a string";
  }
  return "?";
}

UiActions& UiActions::Get() {
  static UiActions registry;
  return registry;
}

UiActions::UiActions() {
  ActionInfo setActive;
  setActive.component = "GameObject";
  setActive.method = "SetActive";
  setActive.arg = ActionArg::Bool;
  setActive.call = [](GameObject& go, Component*, const ActionValue& v) { go.SetActive(v.b); };
  Add(std::move(setActive));
}

void UiActions::Add(ActionInfo info) {
  // Base leaves the name empty for an unregistered type; stored that way the entry could not be
  // found, as Find takes an empty component for "GameObject".
  if (info.component.empty()) {
    Log::Error("UiActions: method \"" + info.method +
               "\" belongs to a component type that is not registered; register the type first");
    return;
  }
  const std::string key = info.component + "." + info.method;
  auto it = byKey_.find(key);
  if (it != byKey_.end()) {
    *it->second = std::move(info);  // a second registration replaces the first
    return;
  }
  actions_.push_back(std::make_unique<ActionInfo>(std::move(info)));
  byKey_[key] = actions_.back().get();
}

const ActionInfo* UiActions::Find(std::string_view component, std::string_view method) const {
  std::string key;
  key.reserve(component.size() + method.size() + 1);
  key.append(component.empty() ? std::string_view("GameObject") : component).append(".").append(method);
  auto it = byKey_.find(key);
  return it == byKey_.end() ? nullptr : it->second;
}

std::string UiActions::MethodNames(std::string_view component) const {
  std::string out;
  for (const auto& a : actions_)
    if (a->component == component) out += (out.empty() ? "" : ", ") + a->method;
  return out;
}

}  // namespace engine
