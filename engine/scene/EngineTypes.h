#pragma once

namespace engine {

// Each engine subsystem registers its component types (and asset kinds for validation) here.
void RegisterPhysicsTypes();    // engine/physics
void RegisterAnimationTypes();  // engine/anim
void RegisterCameraTypes();     // engine/render (cameras)
void RegisterUiTypes();         // engine/ui
void RegisterRenderTypes();     // engine/render (renderers, materials, particles, lines)
void RegisterAudioTypes();      // engine/audio
void RegisterServiceTypes();    // engine/services (the services' own start-up components)

}  // namespace engine
