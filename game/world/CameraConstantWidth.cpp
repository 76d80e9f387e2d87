/*
 * Adapts the camera to the screen's aspect. Start records the camera's size and angle as the
 * design's values, and Update derives the current ones from them each frame, so values set on the
 * camera elsewhere are overwritten.
 */
#include "game/world/CameraConstantWidth.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"

float CameraConstantWidth::CalcVerticalFov(float horizontalFovDegrees, float aspect) {
  // Halves the angle in radians, divides its tangent by the aspect and converts back: 90 degrees
  // at aspect 0.5 gives tan 1 / 0.5 = 2, about 126.9 degrees.
  return 2.0f * std::atan(std::tan(horizontalFovDegrees * 0.017453292f / 2.0f) / aspect) * 57.29578f;
}

void CameraConstantWidth::Start() {
  m_Camera = GetGameObject().GetComponent<engine::Camera>();
  if (!m_Camera) return;
  m_InitialSize = m_Camera->OrthographicSize();
  m_TargetAspect = m_DefaultResolution.x / m_DefaultResolution.y;
  m_InitialFov = m_Camera->FieldOfView();
  // Passing the inverse aspect reverses the conversion: 60 degrees vertical at 0.5625 is about 36
  // horizontal.
  m_HorizontalFov = CalcVerticalFov(m_InitialFov, 1.0f / m_TargetAspect);
}

void CameraConstantWidth::Update() {
  if (!m_Camera) return;
  const float aspect = m_Camera->Aspect();
  if (m_Camera->Orthographic()) {
    // With size 5 and a design aspect of 0.5625, a screen of 1.125 gives 2.5: twice as wide, half
    // as tall.
    const float constantWidthSize = m_InitialSize * (m_TargetAspect / aspect);
    float size = engine::math::Lerp(constantWidthSize, m_InitialSize, m_WidthOrHeight);
    // The larger size wins, 5 in that example, so the design's height is not cut.
    if (m_KeepWholeDesignView) size = std::max({size, constantWidthSize, m_InitialSize});
    m_Camera->SetOrthographicSize(size);
  } else {
    // the same angle and aspect give the same result: the trigonometry runs again only when one changes
    if (!m_FovMemoValid || aspect != m_FovMemoAspect || m_HorizontalFov != m_FovMemoHorizontal) {
      m_FovMemoAspect = aspect;
      m_FovMemoHorizontal = m_HorizontalFov;
      m_FovMemo = CalcVerticalFov(m_HorizontalFov, aspect);
      m_FovMemoValid = true;
    }
    const float constantWidthFov = m_FovMemo;
    float fov = engine::math::Lerp(constantWidthFov, m_InitialFov, m_WidthOrHeight);
    if (m_KeepWholeDesignView) fov = std::max({fov, constantWidthFov, m_InitialFov});
    m_Camera->SetFieldOfView(fov);
  }
}
