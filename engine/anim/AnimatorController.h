#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/scene/Fields.h"

namespace engine {

// The state machine an Animator plays: float parameters, triggers, states with clips, and transitions
// that a trigger fires. assets/controllers/<name>.json:
//   {"parameters": {"SpeedK": 1, "Variant": 0},
//    "triggers": ["Play"],
//    "defaultState": "Idle",
//    "states": {
//      "Idle":   {"clip": "unit_idle"},
//      "Run":    {"clip": "unit_run", "speedParameter": "SpeedK"},
//      "Attack": {"clips": ["unit_attack0", "unit_attack1", "unit_attack2"], "variantParameter": "Variant"},
//      "Upgrade": {"clip": "unit_upgrade", "speed": 1.5, "next": "Idle"}},
//    "transitions": [{"trigger": "ToRun", "to": "Run"},
//                    {"trigger": "ToAttack", "to": "Attack"},
//                    {"trigger": "ToFall", "to": "Fall", "from": ["Jump"]},
//                    {"trigger": "ToIdle", "to": "Idle", "toSelf": false}]}
// Every trigger a transition names is a trigger of the controller; "triggers" lists further ones.
// A state plays one clip, or one of "clips" picked when the state is entered: the index is the value
// of its "variantParameter" cut to a whole number and clamped to the list. Its playback speed is
// "speed" (default 1) times the value of "speedParameter" when it has one (times the animator's
// speed). With "next" the clip plays once and the state then moves on to that state; otherwise a
// looping clip repeats and a one-shot clip holds its last frame. A transition without "from" leaves
// any state; "toSelf": false keeps it from restarting its own target state.
struct AnimatorController {
  static constexpr const char* kFolder = "controllers";

  struct State {
    std::string name;
    std::vector<std::shared_ptr<const AnimationClip>> clips;  // empty: the state animates nothing
    int variantParameter = -1;                                // index into floatNames, or -1
    float speed = 1;
    int speedParameter = -1;  // index into floatNames, or -1
    int next = -1;            // index into states, or -1
  };

  struct Transition {
    int trigger = -1;       // index into triggerNames
    int to = -1;            // index into states
    std::vector<int> from;  // indices into states; empty = any state
    bool toSelf = true;
  };

  std::string name;
  std::vector<std::string> floatNames;
  std::vector<float> floatDefaults;
  std::vector<std::string> triggerNames;
  std::vector<State> states;
  int defaultState = 0;
  std::vector<Transition> transitions;  // checked in this order

  int FindState(std::string_view stateName) const;
  int FindFloat(std::string_view parameter) const;
  int FindTrigger(std::string_view trigger) const;

  static std::shared_ptr<AnimatorController> Load(const std::string& name, const Json& doc, ReadContext& ctx);
};

}  // namespace engine
