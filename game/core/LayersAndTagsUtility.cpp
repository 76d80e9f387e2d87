/*
 * Fills a layer number's cache from the current world's project; with no world, an empty cache
 * stays -1.
 */
#include "game/core/LayersAndTagsUtility.h"

#include "engine/scene/Project.h"
#include "engine/scene/World.h"

int LayersAndTagsUtility::Resolve(int& cache, std::string_view name) {
  if (cache == -1)
    if (engine::World* world = engine::World::Current()) cache = world->GetProject().LayerFromName(name);
  return cache;
}
