#pragma once

// The game's haptic pulses through the running world's haptics service, which stays silent while its
// switch (the vibration setting) is off. Nothing happens without a running world.
namespace GameHaptics {
void Light();
void Medium();
void Success();
void Failure();
}  // namespace GameHaptics
