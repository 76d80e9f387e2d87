#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace app {

// A player for the simulator. It acts only through the world's input state (pointer position and
// held flag, filled before every frame): it presses the buttons it finds on screen by their screen
// rectangles and drags units on the grid. It may read the scene to decide.
class Bot {
 public:
  virtual ~Bot() = default;
  // Fills world.Input() for the coming frame.
  virtual void BeforeFrame(engine::World& world) = 0;
};

// The bot of that name, or null for an unknown name.
std::unique_ptr<Bot> MakeBot(std::string_view name);
// The names MakeBot knows, the default one first.
const std::vector<std::string>& BotNames();

}  // namespace app
