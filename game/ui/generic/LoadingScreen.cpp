/*
 * Rewrites the loading text every frame with a number of dots taken from the game time.
 */
#include "game/ui/generic/LoadingScreen.h"

#include <cmath>

#include "engine/scene/World.h"

int LoadingScreen::DotCount(double seconds, float dotsSpeed) {
  // With dotsSpeed 2, 2.75 seconds give 5.5, the remainder is 1.5, and one dot shows.
  const double cycle = std::fmod(seconds * static_cast<double>(dotsSpeed), 4.0);
  if (!(cycle > 0)) return 0;  // also NaN
  return static_cast<int>(std::floor(cycle));
}

void LoadingScreen::Update() {
  engine::Text* t = label.Get();
  if (!t) t = GetGameObject().GetComponent<engine::Text>();
  if (!t) return;
  const int dots = DotCount(GetWorld().GetTime().time, dotsSpeed);
  t->SetText(loadingText + std::string(static_cast<size_t>(dots), '.'));
}
