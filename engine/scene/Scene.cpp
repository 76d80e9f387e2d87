/*
 * Picks a scene's live root objects out of the world's roots, in the world's order.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/World.h"

namespace engine {

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  for (GameObject* g : world_->Roots())
    if (g->GetScene() == this && g->IsAlive()) out.push_back(g);
  return out;
}

}  // namespace engine
