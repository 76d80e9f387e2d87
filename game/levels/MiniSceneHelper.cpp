/*
 * Shows or hides its own object and moves the main camera onto an anchor, at once or over time.
 * The camera becomes the anchor's child, so arriving means a local position of zero and an
 * identity local rotation.
 */
#include "game/levels/MiniSceneHelper.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

void MiniSceneHelper::Start() {
  GetGameObject().SetActive(false);
}

void MiniSceneHelper::StartScene() {
  GetGameObject().SetActive(true);
}

void MiniSceneHelper::StopScene() {
  GetGameObject().SetActive(false);
}

void MiniSceneHelper::SetCamera(int position, float time, std::function<void()> callback) {
  engine::Camera* camera = engine::Camera::Main(GetWorld());
  // These early returns, like the one for an empty anchor, skip the callback, so a caller must not
  // depend on it.
  if (!camera || position < 0 || position >= static_cast<int>(CameraPositions.size())) return;
  engine::Transform* anchor = CameraPositions[static_cast<size_t>(position)].Get();
  if (!anchor) return;
  engine::Transform& t = camera->GetTransform();
  t.SetParent(anchor);
  if (time > 0) {
    StartRoutine(SetCameraCor(&t, time, std::move(callback)));
    return;
  }
  t.SetLocalPosition(engine::Vec3(0.0f));
  t.SetLocalRotation(engine::Quat(1, 0, 0, 0));
  if (callback) callback();
}

engine::Routine MiniSceneHelper::SetCameraCor(engine::Transform* camera, float time,
                                              std::function<void()> callback) {
  engine::Ref<engine::Transform> cam(camera);
  // Read after SetCamera has changed the parent, so both values are relative to the anchor.
  const engine::Vec3 fromPos = camera->LocalPosition();
  const engine::Quat fromRot = camera->LocalRotation();
  float t = 0.0f;
  while (t < 1.0f) {
    // Tested again after each frame's wait, because the camera may have been destroyed meanwhile.
    if (!cam) co_return;
    const float k = std::clamp(t, 0.0f, 1.0f);
    cam->SetLocalPosition(fromPos * (1.0f - k));
    cam->SetLocalRotation(glm::normalize(glm::lerp(fromRot, engine::Quat(1, 0, 0, 0), k)));
    co_await engine::NextFrame{};
    t += GetWorld().GetTime().deltaTime / time;
  }
  if (!cam) co_return;
  // The last k in the loop is below 1, so the exact end pose is set here.
  cam->SetLocalPosition(engine::Vec3(0.0f));
  cam->SetLocalRotation(engine::Quat(1, 0, 0, 0));
  if (callback) callback();
}
