#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Text.h"

// Shows the coins of the save document and follows their changes.
class CoinsForm : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> coinsCount;

  template <class F>
  static void Describe(F& f) {
    f.Field("coinsCount", &CoinsForm::coinsCount);
  }

  void Start() override;
  void OnDestroy() override;
  void SetConsCount(int count);

 private:
  void Init();
  engine::Subscription onInit_;
  engine::Subscription onCoins_;
  bool subscribedToCoins_ = false;
};
