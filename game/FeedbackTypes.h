#pragma once

namespace game {

// Registers the track's obstacles and props, the tutorial, the effects, emoji and coins, the settings
// panel and the sound effects, with the methods scene data may bind to them.
void RegisterFeedbackTypes();

}  // namespace game
