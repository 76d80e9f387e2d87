#pragma once

#include <string_view>

namespace engine {

// What the window's renderer spends on anti-aliasing and shadows. A value below 0 means "by what the
// driver affords": a software rasteriser (Mesa's llvmpipe, softpipe, swrast) draws without
// multisampling and with a 1024 shadow map, a graphics card with 4x multisampling and 2048.
struct RenderQuality {
  static constexpr int kAuto = -1;
  int multisamples = kAuto;   // samples per pixel; 0: none
  int shadowMapSize = kAuto;  // pixels on a side; 0: no shadows

  // True for the driver name (GL_RENDERER) of a software rasteriser.
  static bool IsSoftware(std::string_view rendererName);
  // Every automatic value replaced by the default for that driver; values set stay, clamped to
  // sensible ranges (0 to 16 samples, 0 or 256 to 8192 texels).
  RenderQuality Resolve(std::string_view rendererName) const;
};

}  // namespace engine
