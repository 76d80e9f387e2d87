#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Assets.h"
#include "engine/ui/RectTransform.h"
#include "game/core/BehaviourSingleton.h"

// Pops emoji bubbles over units on the screen, at most one per quiet gap of minEmojiDelay seconds.
class EmojiManager : public BehaviourSingleton<EmojiManager> {
 public:
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::RectTransform> canvasRT;
  engine::AssetRef<engine::Template> emojiTemplate;
  float minEmojiDelay = 0.5f;
  std::vector<std::string> rescueSprites;
  std::vector<std::string> reachFightSprites;
  std::vector<std::string> reachFinishSprites;
  std::vector<std::string> deathSprites;
  bool wasInitialized = false;
  bool wasReachFight = false;
  bool wasReachFinish = false;
  float lastEmojiTime = -9999.0f;

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
    f.Field("cam", &EmojiManager::cam);
    f.Field("canvasRT", &EmojiManager::canvasRT);
    f.Field("emojiTemplate", &EmojiManager::emojiTemplate);
    f.Field("minEmojiDelay", &EmojiManager::minEmojiDelay);
    f.Field("rescueSprites", &EmojiManager::rescueSprites);
    f.Field("reachFightSprites", &EmojiManager::reachFightSprites);
    f.Field("reachFinishSprites", &EmojiManager::reachFinishSprites);
    f.Field("deathSprites", &EmojiManager::deathSprites);
  }

  // A bubble with a random picture of the list over followT, unless one was shown within the gap.
  void TryShowEmoji(engine::Transform* followT, const std::vector<std::string>& pictures);

  // Through the registered manager (nothing without one).
  static void OnPlayerRescue(engine::Transform* followT);
  static void OnPlayerDeath(engine::Transform* followT);
  static void OnPlayerReachFight(engine::Transform* followT);
  static void OnPlayerReachFinish(engine::Transform* followT);

  // The followed object's screen position in canvas units, from the canvas's lower-left corner.
  static engine::Vec2 GetCharacterPositionUI(engine::Transform* followT);
};
