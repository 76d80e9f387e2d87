// Trigger pairs without Bullet's narrow phase. Every shape of the engine is a core (a point, a
// segment or a box) swept by a radius (sphere, capsule, box with none), so the distance between two
// shapes follows from the distance between their cores. A pair further apart than kBand, or
// overlapping by more than kBand, has the same verdict as Bullet's contact points; only pairs inside
// the band, compound bodies and unknown shapes take Bullet's full test.
#include <algorithm>
#include <cmath>

#include "LinearMath/btPoolAllocator.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorldHelpers.h"

namespace engine::physics_detail {

namespace {

constexpr float kBand = 0.05f;  // metres around touching left to Bullet

enum class Verdict { Apart, Touching, Near };

struct Core {
  enum Kind { Segment, Box } kind = Segment;
  btVector3 p0{0, 0, 0}, p1{0, 0, 0};  // segment ends (equal for a point)
  btTransform pose;                    // box
  btVector3 half{0, 0, 0};             // box half extents
  float radius = 0;
};

bool CoreOf(const btCollisionObject& o, Core& core) {
  const btCollisionShape& shape = *o.getCollisionShape();
  const btTransform& pose = o.getWorldTransform();
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      core.kind = Core::Segment;
      core.p0 = core.p1 = pose.getOrigin();
      core.radius = static_cast<const btSphereShape&>(shape).getRadius();
      return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& cap = static_cast<const btCapsuleShape&>(shape);
      btVector3 axis(0, 0, 0);
      axis[cap.getUpAxis()] = cap.getHalfHeight();
      core.kind = Core::Segment;
      core.p0 = pose * axis;
      core.p1 = pose * -axis;
      core.radius = cap.getRadius();
      return true;
    }
    case BOX_SHAPE_PROXYTYPE:
      core.kind = Core::Box;
      core.pose = pose;
      core.half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      core.radius = 0;
      return true;
    default:
      return false;
  }
}

// Distance between segments [p0, p1] and [q0, q1] (either may be a point).
float SegmentDistance(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1) {
  const btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  const float a = d1.length2(), e = d2.length2(), f = d2.dot(r);
  float s = 0, t = 0;
  if (a <= 1e-12f && e <= 1e-12f) return r.length();
  if (a <= 1e-12f) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = d1.dot(r);
    if (e <= 1e-12f) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = d1.dot(d2);
      const float denom = a * e - b * b;
      s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return ((p0 + d1 * s) - (q0 + d2 * t)).length();
}

// Distance from a point given in the box's frame to the box.
float BoxPointDistance(const btVector3& half, const btVector3& p) {
  const btVector3 q(std::max(std::fabs(p.x()) - half.x(), 0.0f), std::max(std::fabs(p.y()) - half.y(), 0.0f),
                    std::max(std::fabs(p.z()) - half.z(), 0.0f));
  return q.length();
}

// Distance from a segment to a box. The distance to a convex set along a segment is convex, so a
// golden-section search finds its least value.
float BoxSegmentDistance(const Core& box, const btVector3& s0, const btVector3& s1) {
  const btVector3 a = box.pose.invXform(s0), b = box.pose.invXform(s1);
  const auto at = [&](float t) { return BoxPointDistance(box.half, a + (b - a) * t); };
  if ((b - a).length2() <= 1e-12f) return at(0);
  constexpr float kRatio = 0.618034f;
  float lo = 0, hi = 1;
  float x1 = hi - kRatio * (hi - lo), x2 = lo + kRatio * (hi - lo);
  float f1 = at(x1), f2 = at(x2);
  for (int i = 0; i < 40; ++i) {
    if (f1 <= f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kRatio * (hi - lo);
      f1 = at(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kRatio * (hi - lo);
      f2 = at(x2);
    }
  }
  return std::min({f1, f2, at(0), at(1)});
}

// Box against box by separating axes: the largest gap along an axis is at most the distance, and
// when every axis overlaps the smallest overlap is the penetration depth.
Verdict BoxBox(const Core& a, const Core& b) {
  const btMatrix3x3& ra = a.pose.getBasis();
  const btMatrix3x3& rb = b.pose.getBasis();
  const btVector3 d = b.pose.getOrigin() - a.pose.getOrigin();
  btVector3 axes[15];
  int n = 0;
  for (int i = 0; i < 3; ++i) axes[n++] = ra.getColumn(i);
  for (int i = 0; i < 3; ++i) axes[n++] = rb.getColumn(i);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const btVector3 c = ra.getColumn(i).cross(rb.getColumn(j));
      const float len = c.length();
      if (len > 1e-4f) axes[n++] = c / len;
    }
  float largestGap = -1e30f;
  for (int k = 0; k < n; ++k) {
    const btVector3& l = axes[k];
    float extent = 0;
    for (int i = 0; i < 3; ++i) {
      extent += a.half[i] * std::fabs(ra.getColumn(i).dot(l));
      extent += b.half[i] * std::fabs(rb.getColumn(i).dot(l));
    }
    largestGap = std::max(largestGap, std::fabs(d.dot(l)) - extent);
  }
  if (largestGap > kBand) return Verdict::Apart;
  if (largestGap < -kBand) return Verdict::Touching;
  return Verdict::Near;
}

Verdict Classify(const btCollisionObject& o0, const btCollisionObject& o1) {
  Core a, b;
  if (!CoreOf(o0, a) || !CoreOf(o1, b)) return Verdict::Near;
  if (a.kind == Core::Box && b.kind == Core::Box) return BoxBox(a, b);
  float coreDistance = 0;
  if (a.kind == Core::Segment && b.kind == Core::Segment)
    coreDistance = SegmentDistance(a.p0, a.p1, b.p0, b.p1);
  else if (a.kind == Core::Box)
    coreDistance = BoxSegmentDistance(a, b.p0, b.p1);
  else
    coreDistance = BoxSegmentDistance(b, a.p0, a.p1);
  const float gap = coreDistance - a.radius - b.radius;
  if (gap > kBand) return Verdict::Apart;
  if (gap < -kBand) return Verdict::Touching;
  return Verdict::Near;
}

// Only the objects of triggers go without contact response (read from the object, which Bullet is
// reading anyway, rather than from the collider's record).
bool HasTrigger(const btCollisionObject& o) {
  return (o.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

uint64_t KeyOf(const btBroadphasePair& pair) {
  const auto a = static_cast<uint32_t>(pair.m_pProxy0->m_uniqueId);
  const auto b = static_cast<uint32_t>(pair.m_pProxy1->m_uniqueId);
  return a < b ? (uint64_t{a} << 32 | b) : (uint64_t{b} << 32 | a);
}

}  // namespace

TriggerDispatcher::TriggerDispatcher(btCollisionConfiguration* config)
    : btCollisionDispatcher(config),
      manifoldPool(sizeof(btPersistentManifold), 64, 1024),
      algorithmPool(static_cast<size_t>(config->getCollisionAlgorithmPool()->getElementSize()), 64, 1024) {
  setNearCallback(&TriggerDispatcher::NearCallback);
}

void TriggerDispatcher::BeginStep() {
  touches.clear();
  lastTouchKeys.swap(touchKeys);
  std::sort(lastTouchKeys.begin(), lastTouchKeys.end());
  touchKeys.clear();
}

void TriggerDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                     const btDispatcherInfo& info) {
  auto& self = static_cast<TriggerDispatcher&>(dispatcher);
  if (self.dispatching) self.PrefetchAhead(pair);
  const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!HasTrigger(*o0) && !HasTrigger(*o1)) {
    defaultNearCallback(pair, dispatcher, info);
    return;
  }
  if (!dispatcher.needsCollision(o0, o1)) {
    // Bullet leaves such a pair as it was (a manifold keeps its points): one that touched goes on
    // touching
    if (std::binary_search(self.lastTouchKeys.begin(), self.lastTouchKeys.end(), KeyOf(pair))) {
      self.touches.push_back({o0, o1});
      self.touchKeys.push_back(KeyOf(pair));
    }
    return;
  }
  // the first visit goes through Bullet as always, so that the pair's algorithm and manifold are
  // made (and later released) exactly when Bullet would: the order of the manifolds stays
  const Verdict verdict = pair.m_algorithm ? Classify(*o0, *o1) : Verdict::Near;
  if (verdict == Verdict::Near) {
    defaultNearCallback(pair, dispatcher, info);
    return;
  }
  // decided here: the manifold holds no points (a later visit to the band starts it afresh)
  self.scratch.resize(0);
  pair.m_algorithm->getAllContactManifolds(self.scratch);
  for (int i = 0; i < self.scratch.size(); ++i)
    if (self.scratch[i]->getNumContacts() > 0) self.scratch[i]->clearManifold();
  if (verdict == Verdict::Touching) {
    self.touches.push_back({o0, o1});
    self.touchKeys.push_back(KeyOf(pair));
  }
}

}  // namespace engine::physics_detail
