#pragma once

#include "engine/core/ClassState.h"
#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "game/levels/ILevelProvider.h"

// Loads every level that the loop starts through the level provider on its own object; the level
// counter grows for ever while the provider's levels repeat in order.
class LevelsController : public engine::Behaviour {
 public:
  ILevelProvider* levelProvider = nullptr;

  template <class F>
  static void Describe(F&) {}

  static LevelsController* Instance() { return _instance.Get(); }
  static void ResetClassState() { _instance = nullptr; }
  ENGINE_CLASS_STATE(LevelsController, &LevelsController::ResetClassState,
                     &LevelsController::ResetClassState);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  int LevelsCount() const { return levelProvider ? levelProvider->LevelsCount() : 0; }
  void LoadLevel(int levelNumber);
  void Reload();

 private:
  static inline engine::Ref<LevelsController> _instance;
  engine::Subscription onLevelStart_;
};
