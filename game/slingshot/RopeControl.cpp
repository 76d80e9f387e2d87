/*
 * Turns joystick and pointer input into the pull of the slingshot. Update asks PressPulls whether
 * the press counts, then Pull eases the points and the indicator while the pointer is held, and
 * SpringBack tweens them home on release. The list of pulled points is shared with
 * RopeShootSystem, which adds each loaded unit and takes it out when it is shot.
 */
#include "game/slingshot/RopeControl.h"

#include <algorithm>

#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "game/slingshot/RopeShootSystem.h"

namespace Pelmora::Slingshot {

engine::Vec3 RopeControl::IndicatorTarget(float h, float v, float y) {
  // The negative factors put the aim opposite the pull: h = 0.3 and v = -0.5 give x = -3 and z =
  // 17.5. A stick at rest gives x = 0 and z = 7, the near limit.
  return {std::clamp(-10.0f * h, -5.0f, 5.0f), y, std::clamp(-35.0f * v, 7.0f, 35.0f)};
}

void RopeControl::Awake() {
  BehaviourSingleton::Awake();
  // This ends the tweens of the whole world, so one that has to survive must start after this
  // Awake.
  GetWorld().Tweens().KillAll();
  GetWorld().Tweens().ClearCache();
}

void RopeControl::Start() {
  startPositionList.clear();
  for (const auto& ref : targetTransform)
    if (engine::Transform* t = ref.Get()) startPositionList.push_back(t->Position());
  if (auto* line = lineRenderer.Get()) line->SetPositionCount(2);
}

void RopeControl::SetObjectToTransformList(engine::Transform* objectTransform) {
  if (!objectTransform) return;
  // A transform listed twice would be moved twice per frame by Pull.
  for (const auto& ref : targetTransform)
    if (ref.Get() == objectTransform) return;
  targetTransform.emplace_back(objectTransform);
}

void RopeControl::RemoveObjectFromList(engine::Transform* objectTransform) {
  std::erase_if(targetTransform, [objectTransform](const auto& ref) { return ref.Get() == objectTransform; });
}

bool RopeControl::PressPulls() {
  const engine::InputState& input = GetWorld().Input();
  const long long frame = static_cast<long long>(GetWorld().GetTime().frameCount);
  // RopeShootSystem asks too, so the first call in the frame of the press decides and later calls
  // reuse the answer. It also holds for the frames up to the release.
  if (input.pointerDown && _pressFrame != frame) {
    _pressFrame = frame;
    const engine::GameObject* pressed = engine::EventSystem::Of(GetWorld()).PressedObject();
    const engine::Joystick* stick = joystick.Get();
    _pressPulls = !pressed;
    // The pressed object may be a child of the joystick, so the search climbs through its parents.
    for (const engine::Transform* t = pressed ? &pressed->GetTransform() : nullptr; t && !_pressPulls;
         t = t->Parent())
      _pressPulls = stick && &t->GetGameObject() == &stick->GetGameObject();
  }
  return _pressPulls;
}

void RopeControl::Update() {
  engine::InputState input = GetWorld().Input();
  // Clearing the flags in the local copy makes a press on another control look like no touch to
  // everything below.
  if (!PressPulls()) input.pointerDown = input.pointerHeld = input.pointerUp = false;
  engine::Joystick* stick = joystick.Get();
  const float h = stick ? stick->Horizontal() : 0.0f;
  const float v = stick ? stick->Vertical() : 0.0f;
  engine::Transform* indicator = indicatorTransform.Get();
  if (input.pointerDown)  // a new pull takes over from a spring-back still under way
    for (const auto& ref : targetTransform)
      if (engine::Transform* t = ref.Get()) GetWorld().Tweens().Kill(t);
  if (input.pointerHeld) {
    Pull(h, v, GetWorld().GetTime().deltaTime);
    engine::LineRenderer* line = lineRenderer.Get();
    engine::Transform* from = targetTransform.size() > 1 ? targetTransform[1].Get() : nullptr;
    if (line && from && indicator) {
      line->SetPosition(0, from->Position());
      line->SetPosition(1, indicator->Position());
    }
  }
  if (input.pointerUp) SpringBack();
  if (engine::LineRenderer* line = lineRenderer.Get()) {
    const bool canShoot = RopeShootSystem::IsInitiated() && RopeShootSystem::Instance()->CanShoot();
    // During a reload the points can still be pulled, but the aim line stays hidden.
    line->SetEnabled(input.pointerHeld && canShoot);
  }
  // The press fixes where SpringBack will later return the indicator.
  if (input.pointerDown && indicator) lastPosition = IndicatorTarget(h, v, indicator->Position().y);
}

void RopeControl::Pull(float h, float v, float dt) {
  // This is the share of the remaining way covered in one frame: 5 * 0.02 s = 0.1. The upper limit
  // stops a long frame from overshooting the target.
  const float k = std::clamp(dt * moveSensativity, 0.0f, 1.0f);
  for (const auto& ref : targetTransform) {
    engine::Transform* p = ref.Get();
    if (!p) continue;
    const engine::Vec3 at = p->Position();
    // The stick sets x directly but shifts z from where the point is now, so holding v = -0.3
    // keeps drawing the point back until zClampMin.
    const engine::Vec3 target(h * xClampValue, at.y, std::clamp(at.z + v, zClampMin, zClampMax));
    p->SetPosition(at + (target - at) * k);
  }
  if (engine::Transform* indicator = indicatorTransform.Get()) {
    indicator->GetGameObject().SetActive(true);
    const engine::Vec3 at = indicator->Position();
    const engine::Vec3 target = IndicatorTarget(h, v, at.y);
    indicator->SetPosition(at + (target - at) * std::clamp(dt * 6.0f, 0.0f, 1.0f));
  }
}

void RopeControl::SpringBack() {
  engine::TweenManager& tweens = GetWorld().Tweens();
  // The last entry is left out because a loaded unit is appended behind the points: of three
  // entries, 0 and 1 spring back.
  for (size_t i = 0; i + 1 < targetTransform.size(); ++i) {
    engine::Transform* p = targetTransform[i].Get();
    if (!p || i >= startPositionList.size()) continue;
    tweens.Move(*p, startPositionList[i], ropeShootDelay).SetEase(engine::Ease::OutBounce);
  }
  if (engine::Transform* indicator = indicatorTransform.Get())
    tweens.Move(*indicator, lastPosition, 0.5f).SetEase(engine::Ease::OutSine);
}

}  // namespace Pelmora::Slingshot
