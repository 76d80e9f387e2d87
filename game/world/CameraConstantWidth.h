#pragma once

#include "engine/core/Math.h"
#include "engine/render/Camera.h"

// Keeps the visible width (or height, or a blend) of the design resolution on every screen shape.
class CameraConstantWidth : public engine::Behaviour {
 public:
  engine::Vec2 m_DefaultResolution{720.0f, 1280.0f};
  float m_WidthOrHeight = 0.0f;  // 0 keeps the width, 1 the height
  engine::Ref<engine::Camera> m_Camera;
  float m_InitialSize = 5.0f;
  float m_TargetAspect = 0.5625f;
  float m_InitialFov = 60.0f;
  float m_HorizontalFov = 120.0f;
  // On: the view never gets narrower than the design's in either direction, so a screen wider than the
  // design (landscape, square) keeps the design's height in view and shows more at the sides, and a
  // taller one keeps its width. Off: the blend of m_WidthOrHeight alone.
  bool m_KeepWholeDesignView = false;

  template <class F>
  static void Describe(F& f) {
    f.Field("m_DefaultResolution", &CameraConstantWidth::m_DefaultResolution);
    f.Field("m_WidthOrHeight", &CameraConstantWidth::m_WidthOrHeight);
    f.Field("m_KeepWholeDesignView", &CameraConstantWidth::m_KeepWholeDesignView);
  }

  // The vertical angle that a horizontal one gives at an aspect (width / height); given 1 / aspect it
  // turns a vertical angle into a horizontal one.
  static float CalcVerticalFov(float horizontalFovDegrees, float aspect);

  void Start() override;
  void Update() override;

 private:
  // the vertical angle of the last aspect and horizontal angle
  bool m_FovMemoValid = false;
  float m_FovMemoAspect = 0.0f;
  float m_FovMemoHorizontal = 0.0f;
  float m_FovMemo = 0.0f;
};
