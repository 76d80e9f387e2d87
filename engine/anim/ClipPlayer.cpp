/*
 * Plays a single clip through the shared playback steps: Play begins it, Advance steps the time
 * and then writes the pose, and Stop clears it.
 */
#include "engine/anim/ClipPlayer.h"

#include <cmath>

namespace engine {

void ClipPlayer::Start() {
  if (playOnStart && !playing_) Play();
}

void ClipPlayer::Play() {
  if (!clip.asset) {
    Stop();
    return;
  }
  Begin(play_, clip.asset, clip.asset->loop);
  playing_ = true;
}

void ClipPlayer::Play(std::shared_ptr<const AnimationClip> other) {
  clip.name = other ? other->name : std::string();
  clip.asset = std::move(other);
  Play();
}

void ClipPlayer::Stop() {
  Clear(play_);
  playing_ = false;
}

void ClipPlayer::Advance(float dt) {
  if (!playing_) return;
  // A zero, negative, infinite or NaN speed advances the clip by 0.
  const float s = std::isfinite(speed) && speed > 0 ? speed : 0.0f;
  float clipDt = dt * s;
  const StepResult r = Step(play_, clipDt);
  if (r == StepResult::Gone) return;
  if (r == StepResult::Interrupted && (!IsAlive() || !IsActiveAndEnabled())) return;
  if (!playing_) return;  // a handler stopped it
  // Written before playing_ drops, so a one-shot clip still gets its last pose.
  Apply(play_);
  if (r == StepResult::Finished) playing_ = false;
}

}  // namespace engine
