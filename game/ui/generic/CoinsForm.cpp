/*
 * Waits for GameC's init event before it touches the save document, then writes the coin value to
 * a label at once and again on each change.
 */
#include "game/ui/generic/CoinsForm.h"

#include <string>

#include "game/levels/GameC.h"
#include "game/persistence/SaveLoadSystem.h"
#include "game/util/TextFormat.h"

void CoinsForm::Start() {
  onInit_ = GameC::OnInitComplite.Subscribe([this] { Init(); });
}

void CoinsForm::Init() {
  SaveLoadData* data = SLS::Data();
  if (!data) return;
  onCoins_ = data->Game.Coins.OnValueChanged.Subscribe([this](int c) { SetConsCount(c); });
  // Needed by OnDestroy: Init may not have run or may have found no document, and onCoins_ then
  // belongs to no subscription.
  subscribedToCoins_ = true;
  SetConsCount(data->Game.Coins.Value());
}

void CoinsForm::OnDestroy() {
  GameC::OnInitComplite.Unsubscribe(onInit_);
  // the document lives as long as its save system: only unsubscribe while it is still there
  if (subscribedToCoins_)
    if (SaveLoadData* data = SLS::Data()) data->Game.Coins.OnValueChanged.Unsubscribe(onCoins_);
}

void CoinsForm::SetConsCount(int count) {
  if (engine::Text* t = coinsCount.Get()) t->SetText(FormatText("{0}", {std::to_string(count)}));
}
