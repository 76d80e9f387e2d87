#include "engine/scene/Object.h"

namespace engine {

namespace {
uint64_t NextObjectId() {
  static uint64_t next = 0;
  return ++next;
}
}  // namespace

Object::Object() : liveness_(new detail::Liveness{this, 1}), id_(NextObjectId()) {}

Object::~Object() {
  Kill();
}

void Object::Kill() {
  if (!liveness_) return;
  liveness_->target = nullptr;
  liveness_->Release();
  liveness_ = nullptr;
}

}  // namespace engine
