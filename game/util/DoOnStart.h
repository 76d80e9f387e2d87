#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/ui/UiEvent.h"

// Calls the methods bound in scene data on its object's first frame.
class DoOnStart : public engine::Behaviour {
 public:
  engine::UiEvent<> startEvent;

  template <class F>
  static void Describe(F& f) {
    f.Field("startEvent", &DoOnStart::startEvent);
  }

  void Start() override { startEvent.Invoke(); }
};
