#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Behaviour.h"

// One stop of a MoveObject's path.
struct MovePointData {
  engine::Vec3 point{0.0f};  // local position
  float timeToPoint = 0.0f;
  float waitAtPoint = 0.0f;

  template <class F>
  static void Describe(F& f) {
    f.Field("point", &MovePointData::point);
    f.Field("timeToPoint", &MovePointData::timeToPoint);
    f.Field("waitAtPoint", &MovePointData::waitAtPoint);
  }
};

// A prop that travels its path of points for ever, from wherever it stands to point 0, then on; it
// needs at least two points. A path whose every time is 0 jumps one round per frame.
class MoveObject : public engine::Behaviour {
 public:
  std::vector<MovePointData> movePointDatas;

  template <class F>
  static void Describe(F& f) {
    f.Field("movePointDatas", &MoveObject::movePointDatas);
  }

  void Start() override;

 private:
  engine::Routine Travel();
};
