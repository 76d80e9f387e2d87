#pragma once

// GLSL 3.30 sources of the renderer's programs (and one 4.00 variant).
namespace engine::gl::shaders {

// Meshes: instanced, lit or unlit, textured or not, with the directional light's shadow map or without.
// Without their version line: "#version 330 core", then "#define SHADOWS 0|1" and "#define TEXTURED 0|1".
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Depth only, from the light (the shadow map).
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
// Particles: instanced camera-facing squares.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
// Lines: world-space triangle strips in one colour.
extern const char* const kFlatVertex;
extern const char* const kFlatFragment;
// The interface: screen-pixel triangles with a texture and a colour per vertex.
extern const char* const kUiVertex;
extern const char* const kUiFragment;
// The same by an index into the sampler array: for a software rasteriser only (a graphics card may
// shade pixels of several triangles in one call, where the slot is not the same throughout).
extern const char* const kUiIndexedFragment;
// The interface with one texture per draw call (same vertices).
extern const char* const kUiSoloFragment;

}  // namespace engine::gl::shaders
