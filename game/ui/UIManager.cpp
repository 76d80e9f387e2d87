/*
 * Drives a level's screens by switching scene objects on and off, and turns shop and ad clicks
 * into changes of the gold, upgrade levels and units held by GameController and CharacterManager.
 * OnEnable wires the events; Start fills the labels, builds the pop-up table and then runs the
 * checks that may open a pop-up or a unit offer. Delayed calls and ad callbacks hold an
 * engine::Ref to the manager and test it first, because the object can be gone by the time they
 * run.
 */
#include "game/ui/UIManager.h"

#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "game/combat/CharacterManager.h"
#include "game/core/SaturatingInt.h"
#include "game/core/TempSaveLoad.h"
#include "game/flow/GameController.h"
#include "game/grid/GridManager.h"
#include "game/levels/SceneCustomManager.h"
#include "game/monetization/AdsHelper.h"

namespace {
// An unset reference is skipped, so a scene may leave out screen objects it does not use.
void Show(const engine::Ref<engine::GameObject>& go, bool on) {
  if (engine::GameObject* g = go.Get()) g->SetActive(on);
}
void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
  if (engine::Text* text = t.Get()) text->SetText(s);
}
engine::Button* ButtonOf(const engine::Ref<engine::GameObject>& go) {
  engine::GameObject* g = go.Get();
  return g ? g->GetComponent<engine::Button>() : nullptr;
}
}  // namespace

// Looks only at the new-tier screen; the unit offer's newTierUIGOAds does not count. Without a
// manager the answer is false.
bool UIManager::IsTierContentActive() {
  UIManager* self = IsInitiated() ? Instance() : nullptr;
  return self && self->newTierUIGO && self->newTierUIGO->ActiveSelf();
}

void UIManager::OnEnable() {
  _goldSub = GameController::GoldChanged.Subscribe([this] { OnGoldChanged(); });
  if (UpgradeWidget* w = widgetWeapon.Get())
    _weaponSub = w->Clicked.Subscribe([this] { OnClickUpgradeWeapon(); });
  if (UpgradeWidget* w = widgetGold.Get())
    _goldWidgetSub = w->Clicked.Subscribe([this] { OnClickUpgradeGold(); });
  if (UpgradeWidget* w = widgetBuy.Get()) _buySub = w->Clicked.Subscribe([this] { OnClickBuyPlayer(); });
  if (engine::Button* b = ButtonOf(getX3GO))
    _tripleSub = b->OnClick().AddListener([this] { ShowRewardedAds(); });
}

void UIManager::OnDisable() {
  GameController::GoldChanged.Unsubscribe(_goldSub);
  if (UpgradeWidget* w = widgetWeapon.Get()) w->Clicked.Unsubscribe(_weaponSub);
  if (UpgradeWidget* w = widgetGold.Get()) w->Clicked.Unsubscribe(_goldWidgetSub);
  if (UpgradeWidget* w = widgetBuy.Get()) w->Clicked.Unsubscribe(_buySub);
}

void UIManager::Start() {
  SetText(levelText, "LEVEL " + std::to_string(SceneCustomManager::GetNumberOfCurrentLevelOnStart()));
  if (UpgradeWidget* w = widgetBuy.Get()) w->SetCost(GameController::CostBuyPlayer());
  if (UpgradeWidget* w = widgetWeapon.Get()) {
    w->SetLevel(GameController::LevelUpgradeWeapon(), GameController::MaxLevelUpgradeWeapon);
    w->SetCost(GameController::CostUpgradeWeapon());
  }
  if (UpgradeWidget* w = widgetGold.Get()) {
    w->SetLevel(GameController::LevelUpgradeGold(), GameController::MaxLevelUpgradeGold);
    w->SetCost(GameController::CostUpgradeGold());
  }
  if (engine::Button* b = ButtonOf(noThanksTextGO))
    _noThanksSub = b->OnClick().AddListener([] { AdsHelper::ShowInterstitial(); });
  // Fills the gold label once now, without waiting for the first gold change.
  OnGoldChanged();
  // Must come before CheckRateUs and ShowTerms: CallPopUps silently ignores a type that is not in
  // the table yet.
  SetPopUps();
  CheckRateUs();
  CheckBuyNewImposter();
  // The terms must not wait for the ad service: a player who never reaches it could never accept them,
  // and the crowd does not follow the finger until they are accepted.
  ShowTerms();
}

void UIManager::SetGrid() {
  Show(gridGO, true);
  Show(restartGO, false);
  Show(loseGO, false);
  Show(winGO, false);
}

void UIManager::SetGame() {
  Show(gridGO, false);
  Show(restartGO, true);
  Show(adsButtonGO, false);
  Show(tierIndicatorImage, false);
}

void UIManager::SetLose() {
  Show(restartGO, false);
  Show(loseGO, true);
}

void UIManager::SetWin() {
  SetText(winLevelCoinText, std::to_string(GameController::WinCoin()));
  SetText(winKillCountText, std::to_string(GameController::KillByLevel()) + " X");
  SetText(winKillCoinText, std::to_string(GameController::KillCoinByLevel()));
  SetText(winSumCoinText, std::to_string(GameController::GoldByLevel()));
  Show(restartGO, false);
  Show(winGO, true);
  engine::Ref<UIManager> self(this);
  // The way to decline the tripling appears three seconds after the win screen.
  GetWorld().Tweens().DelayedCall(3.0f, [self] {
    if (self) Show(self->noThanksTextGO, true);
  });
}

void UIManager::ShowRewardedAds() {
  // With no ad ready the click has no effect and the listener stays, so the player can press again
  // later.
  if (!AdsHelper::IsRewardedReady("getx3_coins")) return;
  engine::Ref<UIManager> self(this);
  AdsHelper::ShowRewarded([self](bool earned) {
    if (self) self->OnTripleReward(earned);
  });
}

void UIManager::OnTripleReward(bool earned) {
  if (!earned) return;
  Show(noThanksTextGO, false);
  // Adds two more shares of the level's gold while the label below shows three, which relies on
  // the first share being paid elsewhere. With 50 gold from the level, 100 is added here and the
  // label reads 150.
  GameController::SetGold(
      saturating::Add(GameController::Gold(), saturating::Mul(2, GameController::GoldByLevel())));
  if (engine::Button* b = ButtonOf(getX3GO)) {
    // The same button now leads to the next level. The tripling listener has to go first, or
    // another press would start a second ad and could pay again.
    b->OnClick().RemoveAllListeners();
    _continueSub = b->OnClick().AddListener([this] { ClickNextLevel(); });
  }
  if (engine::GameObject* go = continueTextGO.Get())
    if (auto* text = go->GetComponentInChildren<engine::Text>(true)) text->SetText("Continue");
  Show(adsIconGO, false);
  SetText(winSumCoinText, std::to_string(saturating::Mul(3, GameController::GoldByLevel())));
  engine::Ref<UIManager> self(this);
  // Hides the text once more a quarter of a second later, which covers the delayed call of SetWin
  // if it fires in between.
  GetWorld().Tweens().DelayedCall(0.25f, [self] {
    if (self) Show(self->noThanksTextGO, false);
  });
}

namespace {

// Goes down the whole subtree, because a model's parts are objects of their own with their own
// layer.
void SetLayerAll(engine::Transform& t, int layer) {
  t.GetGameObject().SetLayer(layer);
  for (int i = 0; i < t.ChildCount(); ++i) SetLayerAll(*t.GetChild(i), layer);
}

}  // namespace

// The unit stands in the screen's slot on the slot's layer, which only the slot's own camera draws
// (drawn over the canvas inside the slot); LateUpdate turns its turntable slowly.
void UIManager::ShowTierModel(engine::GameObject* holder, engine::GameObject* screen, int tier,
                              engine::Ref<engine::GameObject>& shown) {
  if (!holder || !screen || !CharacterManager::IsInitiated()) return;
  CharacterManager* crowd = CharacterManager::Instance();
  // Checked before the old model is destroyed, so a tier out of range leaves the current display
  // as it was.
  if (tier < 0 || tier >= static_cast<int>(crowd->TierTemplates.size())) return;
  engine::Transform& t = holder->GetTransform();
  // shown holds the previous turntable with the old unit below it; removing it keeps models from
  // piling up when the screen opens again.
  if (shown) GetWorld().Destroy(shown.Get());
  const engine::Template* tmpl = crowd->TierTemplates[static_cast<size_t>(tier)].Get();
  // the unit stands on a turntable that LateUpdate turns: the unit's own behaviours and clips may set
  // its rotation every frame
  engine::GameObject* copy = nullptr;
  if (tmpl) {
    engine::GameObject* turntable = GetWorld().CreateObject("Turntable");
    engine::Transform& tt = turntable->GetTransform();
    tt.SetParent(&t);
    tt.SetLocalPosition({0.0f, 0.0f, 0.0f});
    tt.SetLocalEulerAngles({0.0f, 142.0f, 0.0f});
    copy = GetWorld().Instantiate(*tmpl, t.Position(), engine::Quat(1, 0, 0, 0), &tt);
    if (copy) {
      // Instantiate was given the holder's position, so the local values are set again: the unit
      // sits at the turntable's centre and the turntable alone carries the facing angle.
      copy->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
      copy->GetTransform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
    }
    // Runs after Instantiate, when the unit's parts already hang below the turntable and get the
    // layer too.
    SetLayerAll(tt, holder->Layer());
    shown = engine::Ref<engine::GameObject>(turntable);
  } else {
    // An empty template slot clears the reference, yet the screen still opens, only without a
    // unit.
    shown = engine::Ref<engine::GameObject>();
  }
  holder->SetActive(true);
  screen->SetActive(true);
  if (copy)
    if (auto* animator = copy->GetComponentInChildren<engine::Animator>()) animator->SetTrigger("ToUpgrade");
}

void UIManager::LateUpdate() {
  // Zero or a negative time switches the turning off and also keeps the division below from
  // dividing by zero.
  if (tierModelTurnSeconds <= 0.0f) return;
  // Degrees for this frame: at 8 seconds a turn the speed is 45 degrees per second, so a frame of
  // 0.02 s turns the unit by 0.9.
  const float step = 360.0f / tierModelTurnSeconds * GetWorld().GetTime().deltaTime;
  for (engine::GameObject* unit : {_tierModel.Get(), _tierModelAds.Get()})
    if (unit && unit->ActiveInHierarchy()) {
      engine::Transform& t = unit->GetTransform();
      t.SetLocalRotation(t.LocalRotation() * engine::math::EulerToQuat({0.0f, step, 0.0f}));
    }
}

void UIManager::ShowNewTier(int tier) {
  ShowTierModel(newTierContentGO.Get(), newTierUIGO.Get(), tier, _tierModel);
  if (OnOpenNewTier.Count() > 0) OnOpenNewTier.Invoke();
}

// Raises no event, unlike ShowNewTier; for the offer, OnOpenNewTier follows only when the ad's
// reward is earned in GetImproveCharacterByAds.
void UIManager::ShowNewTierAds(int tier) {
  ShowTierModel(newTierContentGOAds.Get(), newTierUIGOAds.Get(), tier, _tierModelAds);
}

// Closes both screens, so one handler serves either. The models stay referenced: LateUpdate skips
// them while inactive, and ShowTierModel replaces them at the next opening.
void UIManager::ClickHideNewTier() {
  Show(newTierContentGO, false);
  Show(newTierUIGO, false);
  Show(newTierContentGOAds, false);
  Show(newTierUIGOAds, false);
}

void UIManager::GetImproveCharacterByAds() {
  if (!AdsHelper::IsRewardedReady("getimprove_character")) return;
  engine::Ref<UIManager> self(this);
  AdsHelper::ShowRewarded([self](bool earned) {
    // Without the reward nothing changes and the offer screen stays open.
    if (!earned || !self) return;
    if (CharacterManager::IsInitiated()) CharacterManager::Instance()->AddImproovePlayer();
    if (OnOpenNewTier.Count() > 0) OnOpenNewTier.Invoke();
    self->ClickHideNewTier();
  });
}

void UIManager::ClickRestart() {
  // Reported before the restart, while the level being left is still the current one.
  // ClickTryAgain restarts without this report.
  SceneCustomManager::SetLevelEndMetrics("restart", true);
  if (GameController* game = GameController::Instance()) game->RestartLevel();
}

void UIManager::ClickTryAgain() {
  if (GameController* game = GameController::Instance()) game->RestartLevel();
}

void UIManager::ClickNextLevel() {
  if (GameController* game = GameController::Instance()) game->NextLevel();
}

void UIManager::ShowTerms() {
  // A missing key reads as 0, so the terms open at every start until TermsPopUp::HidePopUp stores
  // 1 under the same key text.
  if (TempSaveLoad::GetInt(KEY_IsShowTerms, 0) == 0) CallPopUps(Pelmora::PopUpsType::TERM);
}

void UIManager::CallPopUps(Pelmora::PopUpsType type) {
  // Uses find rather than the index operator, which would add an empty entry for an unknown type.
  const auto it = popUps.find(type);
  if (it != popUps.end())
    if (Pelmora::IUIPopUp* p = it->second.Get()) p->ShowPopUp();
}

void UIManager::SetPopUps() {
  popUps.clear();
  popUps[Pelmora::PopUpsType::RATE_US] = rateUsPopUp.Get();
  popUps[Pelmora::PopUpsType::BUY_IMPOSTER] = buyCharacterPopUp.Get();
  popUps[Pelmora::PopUpsType::TERM] = termPopUp.Get();
}

void UIManager::CheckRateUs() {
  if (TempSaveLoad::LastComplitedLevel() == 5 && TempSaveLoad::GetInt(KEY_IsShowRate, 0) == 0) {
    CallPopUps(Pelmora::PopUpsType::RATE_US);
    // Stored on opening, not on an answer, so the question does not come back whatever the player
    // does with it.
    TempSaveLoad::SetInt(KEY_IsShowRate, 1);
  }
}

// The test for 9 and above must stay first: those players get tier 5 even when the offer was shown
// before. Below that, a set flag means no offer, and 8 never gets one. With the flag clear, a
// highest tier of 1 gives 2, 4 gives 3, 5 gives 4 and 7 gives 5.
int UIManager::OfferedTier(int maxTier, bool offerShown) {
  if (maxTier >= 9) return 5;
  if (offerShown || maxTier == 8) return -1;
  if (maxTier <= 1) return 2;
  if (maxTier <= 4) return 3;
  if (maxTier == 5) return 4;
  return 5;  // 6 or 7
}

// False without a CharacterManager, so callers carry on; DecideOffer then stops at its own check.
bool UIManager::GridFull() const {
  return CharacterManager::IsInitiated() &&
         CharacterManager::Instance()->GetCharacterOnGridCount() >= GridManager::COUNT;
}

void UIManager::DecideOffer(float delay) {
  if (!CharacterManager::IsInitiated()) return;
  // The tier is fixed here, before the delay, so a merge or purchase during the wait does not
  // change the offer.
  const int tier =
      OfferedTier(CharacterManager::Instance()->MaxTier(), TempSaveLoad::GetInt(KEY_IsShowUnitAds, 0) == 1);
  if (tier < 0) return;
  engine::Ref<UIManager> self(this);
  GetWorld().Tweens().DelayedCall(delay, [self, tier] {
    if (!self) return;
    self->ShowNewTierAds(tier);
    // Stored only when the delay has run out with the manager still there, so leaving the level
    // earlier does not use up the offer.
    TempSaveLoad::SetInt(KEY_IsShowUnitAds, 1);
  });
}

void UIManager::CheckBuyNewImposter() {
  engine::Ref<UIManager> self(this);
  GetWorld().Tweens().DelayedCall(0.3f, [self] {
    // The grid is checked after the delay, so units added in the meantime count.
    if (!self || self->GridFull()) return;
    // n is one above the last completed level. After level 2 it is 3 and the offer comes; after 5
    // it is 6 and is skipped, because CheckRateUs can open its pop-up at that point and closing
    // that one brings the offer through InvokeNewImposterOffer; after 8 it is 9 and the offer
    // comes again.
    const int n = saturating::Add(TempSaveLoad::LastComplitedLevel(), 1);
    if (n % 3 != 0 || n == 6) return;
    self->DecideOffer(0.5f);
  });
}

// Leaves out the every-third-level rule of CheckBuyNewImposter. The two delays add up, so the
// offer shows about one second after the call.
void UIManager::InvokeNewImposterOffer() {
  if (GridFull()) return;
  engine::Ref<UIManager> self(this);
  GetWorld().Tweens().DelayedCall(0.5f, [self] {
    if (self) self->DecideOffer(0.5f);
  });
}

void UIManager::OnGoldChanged() {
  SetText(coinGlobalText, std::to_string(GameController::Gold()));
}

void UIManager::OnClickUpgradeWeapon() {
  // Kept in a local, as the price is asked for again once the level has gone up.
  const int cost = GameController::CostUpgradeWeapon();
  if (GameController::Gold() < cost ||
      GameController::LevelUpgradeWeapon() >= GameController::MaxLevelUpgradeWeapon)
    return;
  GameController::SetGold(GameController::Gold() - cost);
  GameController::SetLevelUpgradeWeapon(GameController::LevelUpgradeWeapon() + 1);
  if (UpgradeWidget* w = widgetWeapon.Get()) {
    w->SetLevel(GameController::LevelUpgradeWeapon(), -1);
    w->SetCost(GameController::CostUpgradeWeapon());
    w->DoEffect();
  }
  // Comes after the new weapon level is stored, so that the crowd works with the raised value.
  if (CharacterManager::IsInitiated()) CharacterManager::Instance()->Apply();
}

// Takes the same steps as OnClickUpgradeWeapon but leaves the crowd alone.
void UIManager::OnClickUpgradeGold() {
  const int cost = GameController::CostUpgradeGold();
  if (GameController::Gold() < cost ||
      GameController::LevelUpgradeGold() >= GameController::MaxLevelUpgradeGold)
    return;
  GameController::SetGold(GameController::Gold() - cost);
  GameController::SetLevelUpgradeGold(GameController::LevelUpgradeGold() + 1);
  if (UpgradeWidget* w = widgetGold.Get()) {
    w->SetLevel(GameController::LevelUpgradeGold(), -1);
    w->SetCost(GameController::CostUpgradeGold());
    w->DoEffect();
  }
}

void UIManager::OnClickBuyPlayer() {
  const int cost = GameController::CostBuyPlayer();
  if (GameController::Gold() < cost) return;
  // Every refusal comes before the gold is taken, so a click with a full grid costs nothing. It
  // also ensures that the manager exists for AddPlayer below.
  if (!CharacterManager::IsInitiated() || CharacterManager::Instance()->StartCount() >= GridManager::COUNT)
    return;
  GameController::SetGold(GameController::Gold() - cost);
  GameController::SetBuyCount(saturating::Add(GameController::BuyCount(), 1));
  CharacterManager::Instance()->AddPlayer();
  if (UpgradeWidget* w = widgetBuy.Get()) {
    w->SetCost(GameController::CostBuyPlayer());
    w->DoEffect();
  }
}

void UIManager::ResetClassState() {
  // The event is static and outlives any single manager, so its subscribers must be dropped by
  // hand.
  OnOpenNewTier.Clear();
}
