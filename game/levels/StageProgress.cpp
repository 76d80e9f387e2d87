/*
 * Shows progress through a level's stages by swapping each image between inactive, in-progress and
 * done sprites.
 */
#include "game/levels/StageProgress.h"

void StageProgress::Show(int index, const std::string& sprite) {
  if (index < 0 || index >= static_cast<int>(stages.size())) return;
  if (engine::Image* img = stages[static_cast<size_t>(index)].image.Get()) img->SetSprite(sprite);
}

void StageProgress::Reset() {
  for (size_t i = 0; i < stages.size(); ++i) Show(static_cast<int>(i), stages[i].inactiveSprite);
  if (!stages.empty()) Show(0, stages[0].inProgressSprite);
}

void StageProgress::EndStage(int stage) {
  const int count = static_cast<int>(stages.size());
  // Stages count from 1 but images from 0: of 3 stages, ending 2 marks image 1 done and image 2 in
  // progress.
  if (stage < 1 || stage > count) return;
  Show(stage - 1, stages[static_cast<size_t>(stage - 1)].doneSprite);
  if (stage < count) Show(stage, stages[static_cast<size_t>(stage)].inProgressSprite);
}
