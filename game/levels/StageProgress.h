#pragma once

#include <string>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/ui/Image.h"

// One stage of a level: its picture and the sprites of its three looks.
struct Stage {
  engine::Ref<engine::Image> image;
  std::string inactiveSprite;
  std::string inProgressSprite;
  std::string doneSprite;

  template <class F>
  static void Describe(F& f) {
    f.Field("image", &Stage::image);
    f.Field("inactiveSprite", &Stage::inactiveSprite);
    f.Field("inProgressSprite", &Stage::inProgressSprite);
    f.Field("doneSprite", &Stage::doneSprite);
  }
};

// A row of stage pictures: done, in progress, still ahead.
class StageProgress : public engine::Behaviour {
 public:
  std::vector<Stage> stages;

  template <class F>
  static void Describe(F& f) {
    f.Field("stages", &StageProgress::stages);
  }

  void Reset();
  // Stage s (from 1) is done, the next one is in progress.
  void EndStage(int stage);

 private:
  void Show(int index, const std::string& sprite);
};
