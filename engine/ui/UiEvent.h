#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiActions.h"

namespace engine {

// A method call stored in scene data: {"target": {"ref": "id"}, "component": "UIManager",
// "method": "ClickRestart", "arg": 3}. "component" may be left out (or "GameObject") for the object's
// own methods (SetActive); "arg" fixes the argument, otherwise the event passes its own value.
struct PersistentCall {
  Ref<GameObject> target;
  std::string component = "GameObject";
  std::string method;
  ActionValue arg;                     // kind None: no fixed argument
  const ActionInfo* action = nullptr;  // found when the call was read or bound
};

namespace ui_detail {
// Calls the method; a destroyed target or a target without the component is skipped.
void InvokeCall(const PersistentCall& call, const ActionValue& eventValue);
// Reads one call and checks it against the registered methods; eventArg is what the event passes.
void ReadCall(const Json& j, PersistentCall& call, ReadContext& ctx, ActionArg eventArg);
Json WriteCall(const PersistentCall& call);

template <class... A>
struct FirstArg {
  using type = void;
};
template <class A, class... Rest>
struct FirstArg<A, Rest...> {
  using type = std::remove_cvref_t<A>;
};

// The value an event with these arguments passes to bound methods: nothing, bool, int, float or string.
template <class... Args>
struct EventValue {
  using V = typename FirstArg<Args...>::type;
  static constexpr ActionArg kind = std::is_void_v<V>             ? ActionArg::None
                                    : std::is_same_v<V, bool>     ? ActionArg::Bool
                                    : std::is_integral_v<V>       ? ActionArg::Int
                                    : std::is_floating_point_v<V> ? ActionArg::Float
                                                                  : ActionArg::String;
  using type = std::conditional_t<
      kind == ActionArg::Bool, bool,
      std::conditional_t<kind == ActionArg::Int, int,
                         std::conditional_t<kind == ActionArg::Float, float, std::string>>>;
};
}  // namespace ui_detail

// The event of an interface control (a click, a new slider value, an edited text): methods bound in
// scene data run first, in data order, then the listeners added in code, in the order they were added.
template <class... Args>
class UiEvent {
  static_assert(sizeof...(Args) <= 1, "interface events pass at most one value");

 public:
  using Callback = std::function<void(Args...)>;

  // The listener stays while the handle is kept.
  [[nodiscard]] Subscription AddListener(Callback cb) { return listeners_.Subscribe(std::move(cb)); }
  void RemoveListener(Subscription& s) { listeners_.Unsubscribe(s); }
  // Removes the listeners added in code; the calls bound in data stay.
  void RemoveAllListeners() { listeners_.Clear(); }
  size_t ListenerCount() const { return listeners_.Count(); }

  void Invoke(Args... args) {
    if (!calls_.empty()) {
      ActionValue v;
      if constexpr (sizeof...(Args) == 1)
        v = ActionValue::Of(static_cast<typename ui_detail::EventValue<Args...>::type>(args)...);
      for (size_t i = 0; i < calls_.size(); ++i) ui_detail::InvokeCall(calls_[i], v);
    }
    listeners_.Invoke(args...);
  }

  // Binds a registered method in code (as data would); false when there is no such method.
  bool AddPersistentCall(GameObject& target, const std::string& component, const std::string& method) {
    const ActionInfo* a = UiActions::Get().Find(component, method);
    if (!a) return false;
    PersistentCall c;
    c.target = &target;
    c.component = component;
    c.method = method;
    c.action = a;
    calls_.push_back(std::move(c));
    return true;
  }
  std::vector<PersistentCall>& PersistentCalls() { return calls_; }
  const std::vector<PersistentCall>& PersistentCalls() const { return calls_; }

 private:
  std::vector<PersistentCall> calls_;
  Event<Args...> listeners_;
};

// In data an event is a list of calls.
template <class... Args>
struct Codec<UiEvent<Args...>> {
  static std::string Name() { return "list of calls"; }
  static void Read(const Json& j, UiEvent<Args...>& v, ReadContext& ctx) {
    auto& calls = v.PersistentCalls();
    if (j.is_null()) {
      calls.clear();
      return;
    }
    if (!j.is_array()) {
      ctx.Error(
          "expected a list of calls [{\"target\": {\"ref\": \"id\"}, \"component\": \"Type\", "
          "\"method\": \"Name\"}], found " +
          JsonTypeName(j));
      return;
    }
    calls.clear();
    calls.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      PathScope p(ctx, i);
      ui_detail::ReadCall(j[i], calls[i], ctx, ui_detail::EventValue<Args...>::kind);
    }
  }
  static void Copy(const UiEvent<Args...>& s, UiEvent<Args...>& d, CopyContext& ctx) {
    const auto& from = s.PersistentCalls();
    auto& to = d.PersistentCalls();
    to.clear();
    to.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i) {
      to[i] = from[i];
      Codec<Ref<GameObject>>::Copy(from[i].target, to[i].target, ctx);
    }
  }
  static Json Write(const UiEvent<Args...>& v) {
    Json a = Json::array();
    for (const auto& c : v.PersistentCalls()) a.push_back(ui_detail::WriteCall(c));
    return a;
  }
};

}  // namespace engine
