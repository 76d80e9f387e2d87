#pragma once

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace engine {

// Whether a caster (its mesh's box, placed by its world matrix) is smaller than a shadow map's texel
// (metres on a side) along every axis: its shadow falls on a texel's centre only here and there, and what
// the map's filtering makes of that is a faint speck, so a software rasteriser's shadow pass may leave it
// out. False for an empty box.
bool BelowShadowTexel(const Mat4& world, const Bounds& box, float texel);

}  // namespace engine
