/*
 * Turns a controller's JSON document into lists in which states, parameters and triggers refer to
 * each other by index, and looks those indices up by name. Load reads in the order the references
 * need: float parameters, triggers, all state names, state bodies, the default state, then
 * transitions. Mistakes go to the ReadContext and reading mostly carries on, so one load can
 * report several; the controller is returned even then, holding what could be read. An index of -1
 * means none or not found throughout.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>

#include "engine/anim/AnimationData.h"
#include "engine/scene/Assets.h"

namespace engine {

namespace {

// A linear search that returns the first match, or -1.
int IndexOf(const std::vector<std::string>& names, std::string_view n) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == n) return static_cast<int>(i);
  return -1;
}

// Used in error messages to show what would have been accepted, such as "idle, run", or "none" for
// an empty list.
std::string NameList(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += std::string(s.empty() ? "" : ", ") + n;
  return s.empty() ? "none" : s;
}

// On failure out keeps its old value and the error is already reported, so callers only have to
// stop.
bool ReadName(const Json& j, std::string& out, const char* what, ReadContext& ctx) {
  if (!j.is_string() || j.get<std::string>().empty()) {
    ctx.Error(std::string("expected ") + what + " (a non-empty string), found " + JsonTypeName(j));
    return false;
  }
  out = j.get<std::string>();
  return true;
}

// A state name at the current path; -1 (with an error) when the controller has no such state.
int ReadStateRef(const Json& j, const AnimatorController& c, ReadContext& ctx) {
  std::string n;
  if (!ReadName(j, n, "a state name", ctx)) return -1;
  // The names are gathered from the states read so far, which is why Load creates every state
  // before it resolves a reference.
  std::vector<std::string> names;
  for (const auto& s : c.states) names.push_back(s.name);
  const int i = IndexOf(names, n);
  if (i < 0) ctx.Error("unknown state \"" + n + "\" (states: " + NameList(names) + ")");
  return i;
}

// Searches the float parameters only; a trigger's name is reported as unknown here.
int ReadFloatRef(const Json& j, const AnimatorController& c, ReadContext& ctx) {
  std::string n;
  if (!ReadName(j, n, "a float parameter name", ctx)) return -1;
  const int i = IndexOf(c.floatNames, n);
  if (i < 0) ctx.Error("unknown float parameter \"" + n + "\" (parameters: " + NameList(c.floatNames) + ")");
  return i;
}

// Fills a state that already has its name. A faulty field is reported and skipped, leaving that
// field at its default or, for a reference, at -1, while the remaining fields are still read.
void ReadState(const Json& j, AnimatorController::State& s, AnimatorController& c, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("a state is an object {\"clip\" or \"clips\", \"speed\", ...}, found " + JsonTypeName(j));
    return;
  }
  anim_data::CheckKnownKeys(j, {"clip", "clips", "variantParameter", "speed", "speedParameter", "next"}, ctx);
  if (j.contains("clip") && j.contains("clips")) {
    PathScope p(ctx, "clips");
    ctx.Error("a state has either \"clip\" or \"clips\", not both");
  } else if (j.contains("clip")) {
    PathScope p(ctx, "clip");
    AssetRef<AnimationClip> ref;
    Codec<AssetRef<AnimationClip>>::Read(j["clip"], ref, ctx);
    // A clip that did not load is left out, so clips never holds null, but the clips after it move
    // down one index.
    if (ref.asset) s.clips.push_back(ref.asset);
  } else if (j.contains("clips")) {
    PathScope p(ctx, "clips");
    const Json& list = j["clips"];
    if (!list.is_array() || list.empty()) {
      ctx.Error("expected a non-empty list of clip names, found " +
                (list.is_array() ? std::string("an empty list") : JsonTypeName(list)));
    } else {
      for (size_t i = 0; i < list.size(); ++i) {
        PathScope pi(ctx, i);
        AssetRef<AnimationClip> ref;
        Codec<AssetRef<AnimationClip>>::Read(list[i], ref, ctx);
        if (ref.asset) s.clips.push_back(ref.asset);
      }
      // Tests the length of the written list, not of s.clips, so the missing parameter is reported
      // even when some clips failed to load.
      if (list.size() > 1 && !j.contains("variantParameter"))
        ctx.Error("a state with several clips needs a \"variantParameter\" that picks one");
    }
  } else {
    // without a clip the state never ends and never raises its events: the game waits forever
    ctx.Error("a state needs a \"clip\" or \"clips\"");
  }
  // Accepted with a single clip as well, where it has no effect: Animator::Enter consults it only
  // when there are several.
  if (j.contains("variantParameter")) {
    PathScope p(ctx, "variantParameter");
    s.variantParameter = ReadFloatRef(j["variantParameter"], c, ctx);
  }
  if (j.contains("speedParameter")) {
    PathScope p(ctx, "speedParameter");
    s.speedParameter = ReadFloatRef(j["speedParameter"], c, ctx);
  }
  if (j.contains("speed")) {
    PathScope p(ctx, "speed");
    const Json& v = j["speed"];
    // The range is checked after conversion to float, since a value that is finite in the document
    // can become infinite there. Zero is allowed and holds the state still.
    if (!v.is_number() || !std::isfinite(v.get<float>()) || v.get<float>() < 0)
      ctx.Error("expected a speed (a number, 0 or more), found " +
                (v.is_number() ? std::to_string(v.get<float>()) : JsonTypeName(v)));
    else
      s.speed = v.get<float>();
  }
  if (j.contains("next")) {
    PathScope p(ctx, "next");
    // An unknown name gives -1, the same as having no next state.
    s.next = ReadStateRef(j["next"], c, ctx);
  }
}

// Errors clear ok instead of returning, so one pass reports every bad field. The transition is
// stored only if its trigger, target and sources all resolved, because the animator uses those
// indices without checking them.
void ReadTransition(const Json& j, AnimatorController& c, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("a transition is an object {\"trigger\", \"to\"}, found " + JsonTypeName(j));
    return;
  }
  anim_data::CheckKnownKeys(j, {"trigger", "to", "from", "toSelf"}, ctx);
  AnimatorController::Transition t;
  bool ok = true;
  {
    PathScope p(ctx, "trigger");
    std::string trigger;
    if (!j.contains("trigger")) {
      ctx.Error("a transition needs a \"trigger\"");
      ok = false;
    } else if (!ReadName(j["trigger"], trigger, "a trigger name", ctx)) {
      ok = false;
    } else if (IndexOf(c.floatNames, trigger) >= 0) {
      ctx.Error("\"" + trigger + "\" is a float parameter, not a trigger");
      ok = false;
    } else {
      // A trigger need not be declared in "triggers": the first transition to name it adds it.
      // With only "jump" known, "hit" is appended and gets index 1, and later transitions on "hit"
      // find that same index.
      t.trigger = IndexOf(c.triggerNames, trigger);
      if (t.trigger < 0) {
        t.trigger = static_cast<int>(c.triggerNames.size());
        c.triggerNames.push_back(trigger);
      }
    }
  }
  {
    PathScope p(ctx, "to");
    if (!j.contains("to")) {
      ctx.Error("a transition needs a target state \"to\"");
      ok = false;
    } else {
      t.to = ReadStateRef(j["to"], c, ctx);
      // The reference is read before ok is tested, so its error is reported even if the trigger
      // was already wrong.
      ok = ok && t.to >= 0;
    }
  }
  if (j.contains("from")) {
    PathScope p(ctx, "from");
    const Json& from = j["from"];
    if (from.is_string()) {
      const int s = ReadStateRef(from, c, ctx);
      ok = ok && s >= 0;
      // A -1 may be pushed here, but ok is then false and the whole transition is dropped.
      t.from.push_back(s);
    } else if (from.is_array()) {
      // An empty list passes and leaves from empty, which Animator::FireTrigger treats like a
      // missing "from": the transition may fire in any state.
      for (size_t i = 0; i < from.size(); ++i) {
        PathScope pi(ctx, i);
        const int s = ReadStateRef(from[i], c, ctx);
        ok = ok && s >= 0;
        t.from.push_back(s);
      }
    } else {
      ctx.Error("expected a state name or a list of state names, found " + JsonTypeName(from));
      ok = false;
    }
  }
  if (j.contains("toSelf")) {
    PathScope p(ctx, "toSelf");
    // A bad value here does not clear ok, so the transition is still kept.
    Codec<bool>::Read(j["toSelf"], t.toSelf, ctx);
  }
  // Document order is kept and matters: when two transitions on one trigger both fit the current
  // state, the earlier one wins.
  if (ok) c.transitions.push_back(std::move(t));
}

}  // namespace

// Compares names exactly, including case.
int AnimatorController::FindState(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindFloat(std::string_view parameter) const {
  return IndexOf(floatNames, parameter);
}

int AnimatorController::FindTrigger(std::string_view trigger) const {
  return IndexOf(triggerNames, trigger);
}

// The result is never null; whether the document was valid shows only in ctx.
std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& name, const Json& doc,
                                                             ReadContext& ctx) {
  auto c = std::make_shared<AnimatorController>();
  c->name = name;
  if (!doc.is_object()) {
    ctx.Error(
        "a controller is an object {\"parameters\", \"states\", \"defaultState\", \"transitions\"}, found " +
        JsonTypeName(doc));
    return c;
  }
  anim_data::CheckKnownKeys(doc, {"parameters", "triggers", "defaultState", "states", "transitions"}, ctx);

  if (doc.contains("parameters")) {
    PathScope p(ctx, "parameters");
    const Json& params = doc["parameters"];
    if (!params.is_object()) {
      ctx.Error("expected an object of float parameters {\"name\": default}, found " + JsonTypeName(params));
    } else {
      for (auto it = params.begin(); it != params.end(); ++it) {
        PathScope pi(ctx, it.key());
        // A bad entry is skipped before either push, so floatNames and floatDefaults stay the same
        // length and share their indices.
        if (!it->is_number() || !std::isfinite(it->get<float>())) {
          ctx.Error("expected the parameter's default value (a number), found " + JsonTypeName(*it));
          continue;
        }
        c->floatNames.push_back(it.key());
        c->floatDefaults.push_back(it->get<float>());
      }
    }
  }
  if (doc.contains("triggers")) {
    PathScope p(ctx, "triggers");
    const Json& triggers = doc["triggers"];
    if (!triggers.is_array()) {
      ctx.Error("expected a list of trigger names, found " + JsonTypeName(triggers));
    } else {
      for (size_t i = 0; i < triggers.size(); ++i) {
        PathScope pi(ctx, i);
        std::string t;
        if (!ReadName(triggers[i], t, "a trigger name", ctx)) continue;
        // Floats and triggers must not share a name. A trigger listed twice is kept once, without
        // an error.
        if (IndexOf(c->floatNames, t) >= 0)
          ctx.Error("\"" + t + "\" is already a float parameter");
        else if (IndexOf(c->triggerNames, t) < 0)
          c->triggerNames.push_back(t);
      }
    }
  }

  // states: every name first, so that "next" and transitions may name any of them
  const Json* states = nullptr;
  {
    PathScope p(ctx, "states");
    if (!doc.contains("states") || !doc["states"].is_object() || doc["states"].empty()) {
      ctx.Error("a controller needs \"states\": an object of states by name, found " +
                (doc.contains("states") ? JsonTypeName(doc["states"]) : std::string("none")));
      // Without states, neither the default state nor a transition could refer to anything, so
      // reading ends here.
      return c;
    }
    states = &doc["states"];
    for (auto it = states->begin(); it != states->end(); ++it) {
      State st;
      st.name = it.key();
      c->states.push_back(std::move(st));
    }
    size_t i = 0;
    // Walks the same object in the same order as the loop above, so i matches the state created
    // for each key. The list does not grow any more, which keeps the reference passed to ReadState
    // valid.
    for (auto it = states->begin(); it != states->end(); ++it, ++i) {
      PathScope ps(ctx, it.key());
      ReadState(*it, c->states[i], *c, ctx);
    }
  }
  {
    PathScope p(ctx, "defaultState");
    if (doc.contains("defaultState")) {
      // An unknown name gives -1, raised to 0 so that defaultState is an index and not a negative
      // number; the error has been reported already.
      c->defaultState = std::max(0, ReadStateRef(doc["defaultState"], *c, ctx));
    } else if (c->states.size() > 1) {
      ctx.Error("a controller with several states needs a \"defaultState\"");
    }
  }
  // Read last, because a transition needs the state names for "to" and "from" and the float names
  // to refuse one used as a trigger.
  if (doc.contains("transitions")) {
    PathScope p(ctx, "transitions");
    const Json& transitions = doc["transitions"];
    if (!transitions.is_array()) {
      ctx.Error("expected a list of transitions, found " + JsonTypeName(transitions));
    } else {
      for (size_t i = 0; i < transitions.size(); ++i) {
        PathScope pi(ctx, i);
        ReadTransition(transitions[i], *c, ctx);
      }
    }
  }
  return c;
}

}  // namespace engine
