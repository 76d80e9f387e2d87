#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"
#include "game/grid/UpgradeWidget.h"
#include "game/ui/IUIPopUp.h"

namespace Pelmora {

// A free basic unit for a rewarded ad.
class GetImposterWithAds : public engine::Behaviour {
 public:
  engine::Ref<UpgradeWidget> widget;
  template <class F>
  static void Describe(F& f) {
    f.Field("widget", &GetImposterWithAds::widget);
  }
  void GetImposterByAdsClick();
};

// The income upgrade for a rewarded ad.
class GetGoldWithAds : public engine::Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}
  void GetGoldByAdsClick();
};

// The weapon upgrade for a rewarded ad.
class GetWeaponWithAds : public engine::Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}
  void GetWeaponByAdsClick();
};

// An improved unit for a rewarded ad.
class BuyCharacterPopUp : public IUIPopUp {
 public:
  template <class F>
  static void Describe(F& f) {
    IUIPopUp::Describe(f);
  }
  void BuyImposter();
};

}  // namespace Pelmora
