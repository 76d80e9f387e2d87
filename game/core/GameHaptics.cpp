/*
 * Forwards each pulse to the haptics service of the current world, looked up anew on every call,
 * so no service pointer is kept across a change of world.
 */
#include "game/core/GameHaptics.h"

#include "engine/platform/Haptics.h"
#include "engine/scene/World.h"

namespace {
engine::HapticsService* Service() {
  engine::World* world = engine::World::Current();
  return world ? &engine::HapticsService::Of(*world) : nullptr;
}
}  // namespace

namespace GameHaptics {
void Light() {
  if (auto* h = Service()) h->Light();
}
void Medium() {
  if (auto* h = Service()) h->Medium();
}
void Success() {
  if (auto* h = Service()) h->Success();
}
void Failure() {
  if (auto* h = Service()) h->Failure();
}
}  // namespace GameHaptics
