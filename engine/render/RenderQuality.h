#pragma once

#include <string_view>

namespace engine {

// What the window's renderer spends on anti-aliasing, shadows, pixels and triangles. A value below 0
// means "by what the driver affords": a software rasteriser (Mesa's llvmpipe, softpipe, swrast) draws
// without multisampling, with a 1024 shadow map and far versions of shapes from half the cameras'
// lodDistance, a graphics card with 4x multisampling, 2048 and the cameras' lodDistance. The 3D view
// is drawn at the window's full size unless renderScale says less (a software rasteriser's time goes
// mostly by triangles, so a smaller picture saves little there).
struct RenderQuality {
  static constexpr int kAuto = -1;
  // A software rasteriser pays for every triangle: its cameras switch to the far versions of shapes
  // at this share of their lodDistance.
  static constexpr float kSoftwareLodScale = 0.5f;
  int multisamples = kAuto;   // samples per pixel; 0: none
  int shadowMapSize = kAuto;  // pixels on a side; 0: no shadows
  float renderScale = kAuto;  // the 3D view's share of the window's size on a side (0.25 to 1)
  float lodScale = kAuto;     // multiplies the cameras' lodDistance (0.1 to 1)
  bool software = false;      // after Resolve: the driver is a software rasteriser

  // True for the driver name (GL_RENDERER) of a software rasteriser.
  static bool IsSoftware(std::string_view rendererName);
  // Every automatic value replaced by the default for that driver; values set stay, clamped to
  // sensible ranges (0 to 16 samples, 0 or 256 to 8192 texels, a scale of 0.25 to 1).
  RenderQuality Resolve(std::string_view rendererName) const;
};

}  // namespace engine
