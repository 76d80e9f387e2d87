/*
 * Keeps a line's points editable by index and ties the component to its world's render system,
 * which it joins when enabled and leaves when disabled or destroyed.
 */
#include "engine/render/LineRenderer.h"

#include "engine/render/RenderSystem.h"

namespace engine {

LineRenderer::~LineRenderer() {
  if (system_) system_->Remove(*this);
}

void LineRenderer::SetPositionCount(int count) {
  // Shrinking from 5 to 3 keeps the first three points.
  positions.resize(static_cast<size_t>(std::max(count, 0)), Vec3(0.0f));
}

void LineRenderer::SetPosition(int index, const Vec3& p) {
  if (index >= 0 && index < PositionCount()) positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
  if (index >= 0 && index < PositionCount()) return positions[static_cast<size_t>(index)];
  return Vec3(0.0f);
}

void LineRenderer::OnEnable() {
  RenderSystem::Of(GetWorld()).Add(*this);
}

void LineRenderer::OnDisable() {
  if (system_) system_->Remove(*this);
}

}  // namespace engine
