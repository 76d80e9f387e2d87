#pragma once

#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Behaviour.h"

// A full screen of the generic loop that is shown and hidden as a whole.
class ScreenPanelUI : public engine::Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}

  virtual void Show();
  virtual void Hide();
};

// The win screen: closing it moves on to the next level.
class WinUI : public ScreenPanelUI {
 public:
  std::vector<engine::Ref<engine::ParticleSystem>> effects;

  template <class F>
  static void Describe(F& f) {
    f.Field("effects", &WinUI::effects);
  }

  void Show() override;
  void Hide() override;
};

// The lose screen: closing it restarts the level.
class LoseUI : public ScreenPanelUI {
 public:
  template <class F>
  static void Describe(F&) {}

  void Hide() override;
};
