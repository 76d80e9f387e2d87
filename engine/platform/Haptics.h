#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>

#include "engine/scene/Fields.h"
#include "engine/scene/World.h"

namespace engine {

enum class HapticKind { Light, Medium, Heavy, Success, Failure, Selection, Vibrate };

template <>
struct EnumNames<HapticKind> {
  static constexpr std::array<const char*, 7> names{"Light",   "Medium",    "Heavy",  "Success",
                                                    "Failure", "Selection", "Vibrate"};
};

// The device's haptic pulses behind one global on/off switch: silent while off. Pulses go to the
// device's output when one is set (the window may forward them), and are recorded either way.
class HapticsService final : public WorldSystem {
 public:
  static constexpr SystemOrder kOrder = SystemOrder::Haptics;
  static constexpr size_t kRecordCapacity = 1024;
  using Output = std::function<void(HapticKind)>;

  static HapticsService& Of(World& world);

  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }
  void SetOutput(Output output) { output_ = std::move(output); }

  void Light() { Pulse(HapticKind::Light); }
  void Medium() { Pulse(HapticKind::Medium); }
  void Heavy() { Pulse(HapticKind::Heavy); }
  void Success() { Pulse(HapticKind::Success); }
  void Failure() { Pulse(HapticKind::Failure); }
  void Selection() { Pulse(HapticKind::Selection); }
  void Vibrate() { Pulse(HapticKind::Vibrate); }
  // Nothing while switched off.
  void Pulse(HapticKind kind);

  // The last kRecordCapacity pulses given, oldest first, and how many there were in all.
  const std::deque<HapticKind>& Pulses() const { return pulses_; }
  int64_t PulseCount() const { return pulseCount_; }
  void ClearRecord() {
    pulses_.clear();
    pulseCount_ = 0;
  }

 private:
  bool enabled_ = true;
  Output output_;
  std::deque<HapticKind> pulses_;
  int64_t pulseCount_ = 0;
};

}  // namespace engine
