#pragma once

namespace game {

// Adds the validator's rules for level scenes that load but that the game cannot finish.
void RegisterLevelSceneRules();

}  // namespace game
