#pragma once

#include <string>

// A name and a flag that the label over the castle's defenders may show.
struct EnemyData {
  std::string Nick;
  // A sprite of assets/sprites/.
  std::string Flag;

  template <class F>
  static void Describe(F& f) {
    f.Field("Nick", &EnemyData::Nick);
    f.Field("Flag", &EnemyData::Flag);
  }
};
