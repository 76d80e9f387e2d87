#pragma once

#include <functional>
#include "engine/core/ClassState.h"

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "game/ui/generic/LevelUI.h"
#include "game/ui/generic/ScreenPanelUI.h"

// The menu of the generic loop: owns the full-screen black fade and opens the win or lose screen
// at a level end.
class MenuUI : public engine::Behaviour {
 public:
  static constexpr float FadeSeconds = 0.2f;

  engine::Ref<engine::GameObject> settingsUI;
  engine::Ref<WinUI> winUI;
  engine::Ref<LoseUI> loseUI;
  engine::Ref<Dravik::UI::LevelUI> levelUI;
  engine::Ref<engine::Transform> coinsUI;
  engine::Ref<engine::Image> blackImage;

  template <class F>
  static void Describe(F& f) {
    f.Field("settingsUI", &MenuUI::settingsUI);
    f.Field("winUI", &MenuUI::winUI);
    f.Field("loseUI", &MenuUI::loseUI);
    f.Field("levelUI", &MenuUI::levelUI);
    f.Field("coinsUI", &MenuUI::coinsUI);
    f.Field("blackImage", &MenuUI::blackImage);
  }

  static MenuUI* Instance() { return _instance.Get(); }
  static void ResetClassState() { _instance = nullptr; }
  ENGINE_CLASS_STATE(MenuUI, &MenuUI::ResetClassState, &MenuUI::ResetClassState);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The black image goes opaque (or clear) over 0.2 s, then the callback runs. While it is not
  // clear it takes the pointer, so nothing behind it is pressed during a level change.
  void BlackScreenFadeIn(std::function<void()> callback = {});
  void BlackScreenFadeOut(std::function<void()> callback = {});
  void OnLevelEnd(bool playerWon);

 private:
  void Init();
  void Fade(float alpha, std::function<void()> callback);

  static inline engine::Ref<MenuUI> _instance;
  engine::Subscription onInit_;
  engine::Subscription onLevelEnd_;
};
