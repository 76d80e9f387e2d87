/*
 * Reads, writes and runs the method calls that scene data binds to interface events. ReadCall
 * checks a call against UiActions and stores the matching entry in the call, so errors show up at
 * load and InvokeCall needs no lookup by name. WriteCall produces the same JSON shape that
 * ReadCall accepts, leaving out what reading fills in by default.
 */
#include "engine/ui/UiEvent.h"

#include "engine/scene/Type.h"

namespace engine {
namespace ui_detail {

void InvokeCall(const PersistentCall& call, const ActionValue& eventValue) {
  GameObject* go = call.target.Get();
  if (!go || !go->IsAlive()) return;
  // A call filled in without its action is looked up by name each time it runs.
  const ActionInfo* a = call.action ? call.action : UiActions::Get().Find(call.component, call.method);
  if (!a) return;
  Component* c = nullptr;
  // GameObject's own methods, such as SetActive, have no find function and get a null component.
  if (a->find) {
    c = a->find(*go);
    if (!c) return;
  }
  // A fixed argument wins over the event's value: with "arg": 3 a slider moved to 0.5 still passes
  // 3.
  a->call(*go, c, call.arg.kind != ActionArg::None ? call.arg : eventValue);
}

void ReadCall(const Json& j, PersistentCall& call, ReadContext& ctx, ActionArg eventArg) {
  if (!j.is_object()) {
    ctx.Error(
        "expected a call {\"target\": {\"ref\": \"id\"}, \"component\": \"Type\", \"method\": \"Name\"}, "
        "found " +
        JsonTypeName(j));
    return;
  }
  // Unknown keys and a missing target are reported without stopping, so one read can show several
  // mistakes in a call.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key != "target" && key != "component" && key != "method" && key != "arg") {
      PathScope p(ctx, key);
      ctx.Error("unknown key (known: target, component, method, arg)");
    }
  }
  if (!j.contains("target")) {
    ctx.Error("missing \"target\" (the object whose method is called: {\"ref\": \"id\"})");
  } else {
    PathScope p(ctx, "target");
    Codec<Ref<GameObject>>::Read(j["target"], call.target, ctx);
  }
  call.component = "GameObject";
  if (j.contains("component")) {
    PathScope p(ctx, "component");
    Codec<std::string>::Read(j["component"], call.component, ctx);
    if (call.component.empty()) call.component = "GameObject";
  }
  if (!j.contains("method") || !j["method"].is_string()) {
    ctx.Error("missing \"method\" (a string)");
    return;
  }
  call.method = j["method"].get<std::string>();
  const ActionInfo* a = UiActions::Get().Find(call.component, call.method);
  if (!a) {
    PathScope p(ctx, "method");
    // Tells a misspelled type from a misspelled method; "GameObject" skips the type lookup because
    // it is the name for the object's own methods.
    if (call.component != "GameObject" && !TypeRegistry::Get().Find(call.component)) {
      ctx.Error("unknown component type \"" + call.component + "\"");
    } else {
      const std::string known = UiActions::Get().MethodNames(call.component);
      ctx.Error("\"" + call.component + "\" has no method \"" + call.method + "\" that data may call" +
                (known.empty() ? std::string(" (it has none)") : " (known: " + known + ")"));
    }
    return;
  }
  call.action = a;
  // Kind None means the event's own value is passed, so an "arg" that is absent or fails to read
  // leaves it that way.
  call.arg = {};
  if (j.contains("arg")) {
    PathScope p(ctx, "arg");
    const Json& v = j["arg"];
    switch (a->arg) {
      case ActionArg::None:
        ctx.Error("\"" + call.method + "\" takes no argument");
        break;
      case ActionArg::Bool: {
        bool b = false;
        // An unchanged error count after the read is the sign that the value is good; the other
        // kinds below do the same.
        const size_t before = ctx.ErrorCount();
        Codec<bool>::Read(v, b, ctx);
        if (ctx.ErrorCount() == before) call.arg = ActionValue::Of(b);
        break;
      }
      case ActionArg::Int: {
        int i = 0;
        const size_t before = ctx.ErrorCount();
        Codec<int>::Read(v, i, ctx);
        if (ctx.ErrorCount() == before) call.arg = ActionValue::Of(i);
        break;
      }
      case ActionArg::Float: {
        float f = 0;
        const size_t before = ctx.ErrorCount();
        Codec<float>::Read(v, f, ctx);
        if (ctx.ErrorCount() == before) call.arg = ActionValue::Of(f);
        break;
      }
      case ActionArg::String: {
        std::string s;
        const size_t before = ctx.ErrorCount();
        Codec<std::string>::Read(v, s, ctx);
        if (ctx.ErrorCount() == before) call.arg = ActionValue::Of(s);
        break;
      }
    }
  } else if (a->arg != ActionArg::None && !ActionValue::Converts(eventArg, a->arg)) {
    // For example, a click passes nothing, so a method taking a string needs "arg"; a slider's
    // float converts to an int method without it.
    ctx.Error("\"" + call.method + "\" takes " + ActionArgName(a->arg) + " and this event passes " +
              ActionArgName(eventArg) + ": give the value in \"arg\"");
  }
}

Json WriteCall(const PersistentCall& call) {
  Json j = Json::object();
  j["target"] = Codec<Ref<GameObject>>::Write(call.target);
  if (call.component != "GameObject") j["component"] = call.component;
  j["method"] = call.method;
  // Without a fixed argument no "arg" is written, so reading the call back gives kind None again.
  switch (call.arg.kind) {
    case ActionArg::None:
      break;
    case ActionArg::Bool:
      j["arg"] = call.arg.b;
      break;
    case ActionArg::Int:
      j["arg"] = call.arg.i;
      break;
    case ActionArg::Float:
      j["arg"] = call.arg.f;
      break;
    case ActionArg::String:
      j["arg"] = call.arg.s;
      break;
  }
  return j;
}

}  // namespace ui_detail
}  // namespace engine
