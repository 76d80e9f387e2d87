/*
 * Gives shop rewards in exchange for rewarded ads. Each click handler first checks that its
 * placement is ready, then shows the ad and grants the reward in the callback, only if it reports
 * the ad as earned. The three button classes hide their own object afterwards; the pop-up's
 * handler leaves its object alone.
 */
#include "game/grid/ShopAdButtons.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/combat/CharacterManager.h"
#include "game/grid/GridManager.h"
#include "game/monetization/AdsHelper.h"
#include "game/ui/UIManager.h"

namespace Pelmora {

void GetImposterWithAds::GetImposterByAdsClick() {
  const int onGrid = static_cast<int>(GetWorld().FindGameObjectsWithTag("PlayerOnGrid").size());
  engine::Log::Info(std::to_string(onGrid));
  // A full grid stops the click before an ad is shown: with COUNT at 9, nine tagged units return
  // here.
  if (onGrid >= GridManager::COUNT) return;
  if (!AdsHelper::IsRewardedReady("getsimple_character")) return;
  // The callback holds a Ref instead of a raw pointer, because the button may be destroyed before
  // the ad ends; in that case nothing is granted.
  engine::Ref<GetImposterWithAds> self(this);
  AdsHelper::ShowRewarded([self](bool earned) {
    GetImposterWithAds* me = self.Get();
    if (!earned || !me) return;
    if (CharacterManager::IsInitiated()) CharacterManager::Instance()->AddPlayer();
    if (UpgradeWidget* w = me->widget.Get()) {
      w->CanUpdate = false;
      w->ReturnText();
    }
    me->GetGameObject().SetActive(false);
  });
}

void GetGoldWithAds::GetGoldByAdsClick() {
  if (!AdsHelper::IsRewardedReady("Get_Gold")) return;
  engine::Ref<GetGoldWithAds> self(this);
  AdsHelper::ShowRewarded([self](bool earned) {
    if (!earned || !self) return;
    // The reward goes through the same UIManager method that handles the upgrade click.
    if (UIManager::IsInitiated()) UIManager::Instance()->OnClickUpgradeGold();
    self->GetGameObject().SetActive(false);
  });
}

void GetWeaponWithAds::GetWeaponByAdsClick() {
  if (!AdsHelper::IsRewardedReady("GetWeapon")) return;
  engine::Ref<GetWeaponWithAds> self(this);
  AdsHelper::ShowRewarded([self](bool earned) {
    if (!earned || !self) return;
    if (UIManager::IsInitiated()) UIManager::Instance()->OnClickUpgradeWeapon();
    self->GetGameObject().SetActive(false);
  });
}

void BuyCharacterPopUp::BuyImposter() {
  if (!AdsHelper::IsRewardedReady("GetImproveCharacter")) return;
  // Nothing is captured, so this reward doesn't depend on the pop-up still existing.
  AdsHelper::ShowRewarded([](bool earned) {
    if (earned && CharacterManager::IsInitiated()) CharacterManager::Instance()->AddImproovePlayer();
  });
}

}  // namespace Pelmora
