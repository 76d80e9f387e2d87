#pragma once

namespace engine {
class World;
}

namespace app {

// The simulated ads of the world's run are on: a headless viewer watches or skips them.
bool AdsOn(const engine::World& world);
// An ad covers the screen.
bool AdShowing(const engine::World& world);

}  // namespace app
