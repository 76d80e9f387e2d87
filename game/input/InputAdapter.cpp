#include "game/input/InputAdapter.h"

#include "engine/input/InputState.h"
#include "engine/render/Camera.h"
#include "game/core/LevelPhase.h"
#include "game/core/TempSaveLoad.h"

void InputAdapter::Update() {
  engine::World& world = GetWorld();
  const engine::InputState& input = world.Input();
  const float dt = world.GetTime().deltaTime;

  // Without a main camera there is no upper part of the screen to tell apart: the whole screen steers.
  // Worked out only in the run, where it counts (the projection reads the camera's pose).
  auto pointerHeight = [&] {
    engine::Camera* camera = engine::Camera::Main(world);
    return camera ? camera->ScreenToWorldPoint(engine::Vec3(input.pointerPosition, DEPTH_Projection)).y
                  : 0.0f;
  };

  float z = 0.0f;
  if (LevelPhase::Current() == ::GameState::Run && TempSaveLoad::GetInt(KEY_IsShowTerms, 0) == 1 &&
      pointerHeight() <= MAX_PointerHeight) {
    const float width = input.screenSize.x;
    if (width > 0.0f) {
      if (input.pointerDown) {
        // a new touch re-anchors: putting the finger down elsewhere does not move the crowd
        floatingX = input.pointerPosition.x / width;
      } else if (input.pointerHeld) {
        curX = input.pointerPosition.x / width;
        const float d = (curX - floatingX) * dt * smoothX;
        floatingX += d;
        NeedMoveXAction.Invoke(d);
      }
    }
    z = engine::math::Clamp01(input.pointerHeld ? InputZ + dt * smoothZUp : InputZ - dt * smoothZDown);
  }
  InputZ = z;
}
