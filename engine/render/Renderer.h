#pragma once

#include <cstdint>

#include "engine/render/RenderFrame.h"

namespace engine {

// Draws the frames that RenderSystem collects. The window's OpenGL renderer implements this; the
// NullRenderer below only counts, for headless runs and tests.
//
// Draw receives one complete frame per world frame (RenderFrame says what it holds and in which order
// to draw). A renderer keys uploaded mesh buffers by Mesh::id and textures by sprite name; it must not
// keep the frame's pointers past the call.
class IRenderer {
 public:
  virtual ~IRenderer() = default;
  virtual void Draw(const RenderFrame& frame) = 0;
};

// Counts of one drawn frame.
struct RenderStats {
  int drawCalls = 0;  // mesh batches + particle batches + lines
  int meshBatches = 0;
  int instances = 0;
  int particleBatches = 0;
  int particles = 0;
  int lines = 0;
  int linePoints = 0;
  int uiDraws = 0;
};

class NullRenderer final : public IRenderer {
 public:
  void Draw(const RenderFrame& frame) override;
  const RenderStats& Last() const { return last_; }
  int64_t Frames() const { return frames_; }

 private:
  RenderStats last_;
  int64_t frames_ = 0;
};

}  // namespace engine
