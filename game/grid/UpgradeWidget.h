/*
 * Holds the setup and the state of a shop button whose look follows from a few numbers. The fields
 * listed in Describe are configuration: references, animation figures and role flags. The price,
 * the level and the maximum are left out of it and arrive at run time through SetCost and
 * SetLevel, each of which refreshes the button. Three routine handles let the shine, the bump and
 * the flash be stopped and restarted independently.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/render/ParticleSystem.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

// One shop button of the grid screen (buy a unit, weapon upgrade, income upgrade): price and level,
// enabled only while the player can pay and the top level is not reached, a shine sweeping across it
// while enabled, a bump and a flash after each purchase.
class UpgradeWidget : public engine::Behaviour {
 public:
  // Raised by Click. The widget's own listener only plays the weapon sound, so the purchase itself
  // is up to other subscribers.
  engine::Event<> Clicked;
  engine::Ref<engine::ParticleSystem> particleSystem;
  engine::Ref<engine::Transform> myRT;
  // Depth of the bump as a fraction of full size: 0.1 shrinks the button to 0.9.
  float sizeD = 0.1f;
  engine::Ref<engine::GameObject> messageGO;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Text> coinText;
  engine::Ref<engine::Text> levelText;
  // Shown while the button is disabled, with objToHideMessage as its opposite. Both are switched
  // only when isBuyImposterButton and CanUpdate are set.
  engine::Ref<engine::GameObject> adsMessage;
  std::vector<engine::Ref<engine::GameObject>> objToHideMessage;
  bool isBuyImposterButton = false;
  bool isUpgradeWeaponButton = false;
  std::string disableTexture;
  // Turning this off freezes the ads message swap and silences the weapon sound; the enabled state
  // still follows gold and level.
  bool CanUpdate = true;
  std::vector<engine::Ref<engine::GameObject>> deactivateOnMax;
  std::vector<engine::Ref<engine::GameObject>> activateOnMax;
  engine::Ref<engine::RectTransform> blinkRT;
  // The shine moves from x1 to x2 in time12 seconds, then rests at x1 for delay seconds. The
  // defaults repeat about every 2.1 s.
  float x1 = -200.0f;
  float x2 = 200.0f;
  float time12 = 0.6f;
  float delay = 1.5f;
  engine::Ref<engine::RectTransform> flashRT;
  engine::Ref<engine::Image> flashImage;
  // Length in seconds of both the flash and the whole bump, which spends half of it shrinking and
  // half growing.
  float duration = 0.3f;
  float size2 = 1.3f;
  int currentCost = 0;
  int currentLevel = 0;
  // The default is high enough to act as no limit until SetLevel passes a positive maximum.
  int maxLevel = 9999999;

  template <class F>
  static void Describe(F& f) {
    f.Field("particleSystem", &UpgradeWidget::particleSystem);
    f.Field("myRT", &UpgradeWidget::myRT);
    f.Field("sizeD", &UpgradeWidget::sizeD);
    f.Field("messageGO", &UpgradeWidget::messageGO);
    f.Field("button", &UpgradeWidget::button);
    f.Field("coinText", &UpgradeWidget::coinText);
    f.Field("levelText", &UpgradeWidget::levelText);
    f.Field("adsMessage", &UpgradeWidget::adsMessage);
    f.Field("objToHideMessage", &UpgradeWidget::objToHideMessage);
    f.Field("isBuyImposterButton", &UpgradeWidget::isBuyImposterButton);
    f.Field("isUpgradeWeaponButton", &UpgradeWidget::isUpgradeWeaponButton);
    f.Field("disableTexture", &UpgradeWidget::disableTexture);
    f.Field("CanUpdate", &UpgradeWidget::CanUpdate);
    f.Field("deactivateOnMax", &UpgradeWidget::deactivateOnMax);
    f.Field("activateOnMax", &UpgradeWidget::activateOnMax);
    f.Field("blinkRT", &UpgradeWidget::blinkRT);
    f.Field("x1", &UpgradeWidget::x1);
    f.Field("x2", &UpgradeWidget::x2);
    f.Field("time12", &UpgradeWidget::time12);
    f.Field("delay", &UpgradeWidget::delay);
    f.Field("flashRT", &UpgradeWidget::flashRT);
    f.Field("flashImage", &UpgradeWidget::flashImage);
    f.Field("duration", &UpgradeWidget::duration);
    f.Field("size2", &UpgradeWidget::size2);
  }

  void OnEnable() override;
  void OnDisable() override;

  void Click();
  void SetCost(int cost);
  void SetLevel(int level, int newMaxLevel);
  void DoEffect();
  void CheckLevelAndGold();
  void WeaponSoundClick();
  void ReturnText();

  // These three report whether a routine is live, not what is visible: the shine counts as running
  // during its rest between sweeps too.
  bool ShineRunning() const { return _blink.IsRunning(); }
  bool BumpRunning() const { return _bump.IsRunning(); }
  bool FlashRunning() const { return _flash.IsRunning(); }

 private:
  engine::Routine BlinkAnimationRoutine();
  engine::Routine AnimationRoutine();
  engine::Routine FlashAnimationRoutine();
  void SetBlinkX(float x);

  engine::Subscription _goldSub;
  engine::Subscription _soundSub;
  // Each handle belongs to one animation, so restarting the bump leaves the shine alone.
  engine::RoutineHandle _bump, _blink, _flash;
};
