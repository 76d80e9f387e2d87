/*
 * Reduces a frame to counts taken from its lists, without calling any graphics API.
 */
#include "engine/render/Renderer.h"

namespace engine {

void NullRenderer::Draw(const RenderFrame& frame) {
  RenderStats s;
  s.meshBatches = static_cast<int>(frame.meshBatches.size());
  for (const auto& b : frame.meshBatches) s.instances += static_cast<int>(b.instanceCount);
  s.particleBatches = static_cast<int>(frame.particleBatches.size());
  s.particles = static_cast<int>(frame.particles.size());
  s.lines = static_cast<int>(frame.lines.size());
  s.linePoints = static_cast<int>(frame.linePoints.size());
  s.uiDraws = static_cast<int>(frame.ui.size());
  // Interface draws stay out of the sum: 3 mesh batches, 2 particle batches and 4 lines give 9,
  // whatever uiDraws is.
  s.drawCalls = s.meshBatches + s.particleBatches + s.lines;
  last_ = s;
  ++frames_;
}

}  // namespace engine
