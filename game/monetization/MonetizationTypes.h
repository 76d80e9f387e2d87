#pragma once

namespace game {

// Registers the ad, analytics and attribution fronts, with the methods scene data may bind to them.
void RegisterMonetizationTypes();

}  // namespace game
