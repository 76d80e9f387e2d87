#pragma once

#include <memory>

#include "engine/anim/AnimationPlayer.h"
#include "engine/scene/Assets.h"

namespace engine {

// Plays one clip on its object without a state machine (for props and test benches): from its
// first frame when playOnStart, or on Play(). A looping clip repeats, a one-shot clip stops on its
// last frame. Events go to the handlers registered on the player, as for an Animator.
class ClipPlayer : public AnimationPlayer {
 public:
  AssetRef<AnimationClip> clip;
  bool playOnStart = true;
  float speed = 1;

  template <class F>
  static void Describe(F& f) {
    f.Field("clip", &ClipPlayer::clip);
    f.Field("playOnStart", &ClipPlayer::playOnStart);
    f.Field("speed", &ClipPlayer::speed);
    f.Field("unscaledTime", &ClipPlayer::unscaledTime);
  }

  // Plays the clip field from its start (again, when it is playing).
  void Play();
  // Plays another clip from its start; it becomes the clip field.
  void Play(std::shared_ptr<const AnimationClip> other);
  // Stops where it is; the parts keep their pose.
  void Stop();
  bool IsPlaying() const { return playing_; }
  // Seconds into the current cycle.
  float Time() const { return play_.time; }

  void Start() override;
  void Advance(float dt) override;

 private:
  Playback play_;
  bool playing_ = false;
};

}  // namespace engine
