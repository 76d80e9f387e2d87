/*
 * Remembers the active scene's name at start and reloads that scene on a click.
 */
#include "game/levels/CustomRestart.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"

void CustomRestart::Start() {
  _scene = GetWorld().Scenes().ActiveScene().Name();
  engine::Button* button = restartButton.Get();
  if (!button) return;
  engine::World* world = &GetWorld();
  const std::string scene = _scene;
  // Captures the world and a copy of the name instead of this, so the listener needs nothing from
  // the component.
  _restartSub = button->OnClick().AddListener([world, scene] {
    world->Scenes().LoadScene(scene);
    world->Tweens().KillAll();
  });
}
