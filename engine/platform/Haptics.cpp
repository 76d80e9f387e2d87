/*
 * Records each pulse given while switched on, dropping the oldest once the record is full, then
 * passes it to the output.
 */
#include "engine/platform/Haptics.h"

namespace engine {

HapticsService& HapticsService::Of(World& world) {
  if (auto* s = world.GetSystem<HapticsService>()) return *s;
  return world.AddSystem<HapticsService>();
}

void HapticsService::Pulse(HapticKind kind) {
  if (!enabled_) return;
  if (pulses_.size() >= kRecordCapacity) pulses_.pop_front();
  pulses_.push_back(kind);
  ++pulseCount_;
  if (output_) output_(kind);
}

}  // namespace engine
