#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace engine {

// The places of the engine's systems in the frame, in the order the world calls them in every phase
// (BeginFrame, FixedStep, AfterUpdate, Render, EndFrame and the notifications). The order never
// depends on which system was created first. To add a system, add one line here at its place and
// declare it in the class: `static constexpr SystemOrder kOrder = SystemOrder::Name;`.
#define ENGINE_SYSTEM_ORDER(X)                                                                  \
  X(UiEvents)       /* EventSystem: the frame's pointer events (BeginFrame) */                  \
  X(ServicesPump)   /* answers of the outside services reach the game (BeginFrame) */           \
  X(Physics)        /* PhysicsWorld: steps the bodies and delivers contacts (FixedStep) */      \
  X(Rope)           /* RopeSystem: the rope solver, right after the physics step (FixedStep) */ \
  X(Animation)      /* AnimationSystem: advances the animators (AfterUpdate) */                 \
  X(Cameras)        /* the enabled cameras */                                                   \
  X(Ui)             /* UiSystem: the interface canvases (EndFrame) */                           \
  X(Render)         /* RenderSystem: builds and draws the frame (Render) */                     \
  X(Audio)          /* AudioSystem: sound effects */                                            \
  X(Haptics)        /* HapticsService: haptic pulses */                                         \
  X(EventOutbox)    /* commits the event outbox (EndFrame) */                                   \
  X(DebouncedSave)  /* writes the save file when a save is due (EndFrame) */                    \
  X(SettingsCommit) /* SettingsCommitSystem: commits the frame's stored settings (EndFrame) */

enum class SystemOrder : unsigned char {
#define ENGINE_SYSTEM_ORDER_ENUM(name) name,
  ENGINE_SYSTEM_ORDER(ENGINE_SYSTEM_ORDER_ENUM)
#undef ENGINE_SYSTEM_ORDER_ENUM
};

inline constexpr std::string_view kSystemOrderNames[] = {
#define ENGINE_SYSTEM_ORDER_NAME(name) #name,
    ENGINE_SYSTEM_ORDER(ENGINE_SYSTEM_ORDER_NAME)
#undef ENGINE_SYSTEM_ORDER_NAME
};

inline constexpr size_t kSystemPlaces = std::size(kSystemOrderNames);

constexpr std::string_view SystemOrderName(SystemOrder place) {
  return kSystemOrderNames[static_cast<size_t>(place)];
}

}  // namespace engine
