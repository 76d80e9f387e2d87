/*
 * Declares a badge's three configurable fields and the runtime state behind it: an event
 * subscription and a flag that accompanies it.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// The badge of the grid screen: the highest tier reached, as "n/12", with that tier's portrait.
class TierProgressUI : public engine::Behaviour {
 public:
  std::vector<std::string> characterSprites;
  engine::Ref<engine::Image> characterImage;
  engine::Ref<engine::Text> currentNumberText;

  // Lists the sprites and the two references by name; _sub and _subscribed are left out because
  // they belong to the running object, not to its setup.
  template <class F>
  static void Describe(F& f) {
    f.Field("characterSprites", &TierProgressUI::characterSprites);
    f.Field("characterImage", &TierProgressUI::characterImage);
    f.Field("currentNumberText", &TierProgressUI::currentNumberText);
  }

  void Start() override;
  void OnDestroy() override;
  void SetCharacterSprite();
  void UpdateCharacterSprite();
  static int ReturnGoalTier();

 private:
  void Swap(int tier);
  engine::Subscription _sub;
  bool _subscribed = false;
};
