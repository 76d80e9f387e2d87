#pragma once

#include <map>
#include <string_view>
#include "engine/core/ClassState.h"

#include "engine/core/Event.h"
#include "engine/scene/Object.h"
#include "engine/ui/Text.h"
#include "game/core/BehaviourSingleton.h"
#include "game/grid/ShopAdButtons.h"
#include "game/grid/UpgradeWidget.h"
#include "game/ui/PopUpsType.h"
#include "game/ui/RateUsPopUp.h"
#include "game/ui/TermsPopUp.h"

// Runs the screens of a level: grid screen with the shop, gold and level label, run screen, win and
// lose screens, new-tier and unit-offer screens, and the pop-ups with the rules of when they open.
class UIManager : public BehaviourSingleton<UIManager> {
 public:
  static constexpr std::string_view KEY_IsShowRate = "IsShowRate";
  static constexpr std::string_view KEY_IsShowTerms = "IsShowTerms";
  static constexpr std::string_view KEY_IsShowUnitAds = "IsShowUnitAds";

  engine::Ref<engine::Text> coinGlobalText;
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::Text> winLevelCoinText;
  engine::Ref<engine::Text> winKillCountText;
  engine::Ref<engine::Text> winKillCoinText;
  engine::Ref<engine::Text> winSumCoinText;
  engine::Ref<UpgradeWidget> widgetBuy;
  engine::Ref<UpgradeWidget> widgetWeapon;
  engine::Ref<UpgradeWidget> widgetGold;
  engine::Ref<engine::GameObject> gridGO;
  engine::Ref<engine::GameObject> restartGO;
  engine::Ref<engine::GameObject> loseGO;
  engine::Ref<engine::GameObject> winGO;
  engine::Ref<engine::GameObject> newTierUIGO;
  engine::Ref<engine::GameObject> newTierContentGO;
  engine::Ref<engine::GameObject> newTierUIGOAds;
  engine::Ref<engine::GameObject> newTierContentGOAds;
  engine::Ref<engine::GameObject> continueTextGO;
  engine::Ref<engine::GameObject> noThanksTextGO;
  engine::Ref<engine::GameObject> getX3GO;
  engine::Ref<engine::GameObject> adsButtonGO;
  engine::Ref<engine::GameObject> adsIconGO;
  engine::Ref<engine::GameObject> tierIndicatorImage;
  engine::Ref<Pelmora::RateUsPopUp> rateUsPopUp;
  engine::Ref<Pelmora::BuyCharacterPopUp> buyCharacterPopUp;
  engine::Ref<Pelmora::TermsPopUp> termPopUp;

  // Seconds the tier's 3D unit on the new-tier and unit-offer screens takes for one turn.
  float tierModelTurnSeconds = 8.0f;

  std::map<Pelmora::PopUpsType, engine::Ref<Pelmora::IUIPopUp>> popUps;
  // Raised when the new-tier screen opens and when the unit offer granted a unit.
  static inline engine::Event<> OnOpenNewTier;

  template <class F>
  static void Describe(F& f) {
    BehaviourSingleton::Describe(f);
    f.Field("coinGlobalText", &UIManager::coinGlobalText);
    f.Field("levelText", &UIManager::levelText);
    f.Field("winLevelCoinText", &UIManager::winLevelCoinText);
    f.Field("winKillCountText", &UIManager::winKillCountText);
    f.Field("winKillCoinText", &UIManager::winKillCoinText);
    f.Field("winSumCoinText", &UIManager::winSumCoinText);
    f.Field("widgetBuy", &UIManager::widgetBuy);
    f.Field("widgetWeapon", &UIManager::widgetWeapon);
    f.Field("widgetGold", &UIManager::widgetGold);
    f.Field("gridGO", &UIManager::gridGO);
    f.Field("restartGO", &UIManager::restartGO);
    f.Field("loseGO", &UIManager::loseGO);
    f.Field("winGO", &UIManager::winGO);
    f.Field("newTierUIGO", &UIManager::newTierUIGO);
    f.Field("newTierContentGO", &UIManager::newTierContentGO);
    f.Field("newTierUIGOAds", &UIManager::newTierUIGOAds);
    f.Field("newTierContentGOAds", &UIManager::newTierContentGOAds);
    f.Field("continueTextGO", &UIManager::continueTextGO);
    f.Field("noThanksTextGO", &UIManager::noThanksTextGO);
    f.Field("getX3GO", &UIManager::getX3GO);
    f.Field("adsButtonGO", &UIManager::adsButtonGO);
    f.Field("adsIconGO", &UIManager::adsIconGO);
    f.Field("tierIndicatorImage", &UIManager::tierIndicatorImage);
    f.Field("rateUsPopUp", &UIManager::rateUsPopUp);
    f.Field("buyCharacterPopUp", &UIManager::buyCharacterPopUp);
    f.Field("termPopUp", &UIManager::termPopUp);
    f.Field("tierModelTurnSeconds", &UIManager::tierModelTurnSeconds);
  }

  static bool IsTierContentActive();
  UpgradeWidget* UpdateWeaponWidget() const { return widgetWeapon.Get(); }

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  // Turns the units the new-tier and unit-offer screens show.
  void LateUpdate() override;

  void SetGrid();
  void SetGame();
  void SetLose();
  void SetWin();
  void ShowNewTier(int tier);
  void ShowNewTierAds(int tier);
  void ClickHideNewTier();
  void GetImproveCharacterByAds();
  void ShowRewardedAds();
  void ClickRestart();
  void ClickTryAgain();
  void ClickNextLevel();
  void ShowTerms();
  void CallPopUps(Pelmora::PopUpsType type);
  void InvokeNewImposterOffer();
  void CheckRateUs();
  void CheckBuyNewImposter();
  void SetPopUps();
  void OnGoldChanged();
  void OnClickUpgradeWeapon();
  void OnClickUpgradeGold();
  void OnClickBuyPlayer();

  // The tier the unit offer shows for the highest tier on the grid and the stored flag; -1: none.
  static int OfferedTier(int maxTier, bool offerShown);
  // Pays the rewarded tripling (the ad's reward callback).
  void OnTripleReward(bool earned);

  static void ResetClassState();
  ENGINE_CLASS_STATE(UIManager, &UIManager::ResetClassState, &UIManager::ResetClassState);

 private:
  void ShowTierModel(engine::GameObject* holder, engine::GameObject* screen, int tier,
                     engine::Ref<engine::GameObject>& shown);
  void DecideOffer(float delay);
  bool GridFull() const;

  engine::Ref<engine::GameObject> _tierModel, _tierModelAds;  // the units the two screens show
  engine::Subscription _goldSub, _weaponSub, _goldWidgetSub, _buySub, _tripleSub, _noThanksSub, _continueSub;
};
