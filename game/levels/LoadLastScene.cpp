/*
 * Loads one fixed build scene in Awake, keeping the open scenes.
 */
#include "game/levels/LoadLastScene.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

void LoadLastScene::Awake() {
  GetWorld().Scenes().LoadScene(BuildIndex, engine::LoadSceneMode::Additive);
}
