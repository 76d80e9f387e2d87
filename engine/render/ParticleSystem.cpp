/*
 * Simulates particle effects in a fixed-size pool whose first alive_ entries are the live
 * particles. Each frame Update passes the frame time to Simulate, which ages and moves the
 * particles, then emits new ones by the cycle clock, then runs the stop action once everything has
 * ended. Emit and Spawn append at the end of the live range, and a death fills its slot from that
 * end, so particle order is not stable.
 */
#include "engine/render/ParticleSystem.h"

#include <cmath>

#include "engine/core/Prefetch.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

void Codec<ParticleRange>::Read(const Json& j, ParticleRange& v, ReadContext& ctx) {
  if (j.is_number()) {
    v = ParticleRange(j.get<float>());
    return;
  }
  if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    const float a = j[0].get<float>(), b = j[1].get<float>();
    // A reversed range is reported and leaves the value unchanged.
    if (a > b) {
      ctx.Error("expected [min, max] with min <= max, found [" + Json(a).dump() + ", " + Json(b).dump() +
                "]");
      return;
    }
    v = ParticleRange(a, b);
    return;
  }
  ctx.Error("expected a number or [min, max], found " + JsonTypeName(j));
}

namespace {
float Draw(Random& random, const ParticleRange& r) {
  // A fixed value takes no number from the random source, so turning it into a range shifts the
  // draws that follow.
  return r.min == r.max ? r.min : random.Range(r.min, r.max);
}
}  // namespace

ParticleSystem::~ParticleSystem() {
  if (system_) system_->Remove(*this);
}

void ParticleSystem::Awake() {
  AskPrefetchBeforeUpdate();
  EnsurePool();
}

void ParticleSystem::PrefetchUpdate(int stage) const {
  if (stage == 0) {
    const char* self = reinterpret_cast<const char*>(this);
    for (size_t at = 64; at < 192; at += 64) engine::Prefetch(self + at);
    return;
  }
  const char* const end = reinterpret_cast<const char*>(pool_.data() + alive_);
  for (const char* at = reinterpret_cast<const char*>(pool_.data()); at < end; at += 64)
    engine::PrefetchForWrite(at);
  // The pool need not start on a 64-byte boundary, so the stride can miss the line holding the
  // last bytes.
  if (alive_ > 0) engine::PrefetchForWrite(end - 1);
}

void ParticleSystem::OnEnable() {
  // Set before anything else, since Update reads the time through this pointer.
  world_ = &GetWorld();
  RenderSystem::Of(*world_).Add(*this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  if (system_) system_->Remove(*this);
}

void ParticleSystem::Update() {
  Simulate(world_->GetTime().deltaTime);
}

// Emit calls this too, so a changed maxParticles takes effect at the next emission. Shrinking
// drops the live particles beyond the new size.
void ParticleSystem::EnsurePool() {
  const size_t capacity = static_cast<size_t>(std::max(maxParticles, 0));
  if (pool_.size() != capacity) {
    pool_.resize(capacity);
    alive_ = std::min(alive_, capacity);
  }
}

void ParticleSystem::Play() {
  if (playing_) return;
  playing_ = true;
  finishPending_ = true;
  StartCycle();
}

void ParticleSystem::StartCycle() {
  cycleTime_ = 0;
  emittedInCycle_ = 0;
  // The burst is not counted in emittedInCycle_, so it comes on top of the rate.
  if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) Clear();
}

void ParticleSystem::Emit(int count) {
  EnsurePool();
  if (count <= 0 || alive_ >= pool_.size()) return;
  // the world pose once for the whole emission: the same values TransformPoint and
  // TransformDirection would give for each particle
  Random& random = GetWorld().GetRandom();
  const Transform& t = GetTransform();
  // In local space the pose is the identity, and particles stay relative to the system.
  const Mat4 toWorld = worldSpace ? t.LocalToWorld() : Mat4(1.0f);
  const Quat rotation = worldSpace ? t.Rotation() : Quat(1, 0, 0, 0);
  for (int i = 0; i < count && alive_ < pool_.size(); ++i) Spawn(random, toWorld, rotation);
}

// Needs a free slot: the pool is indexed without a check, and Emit's loop guarantees the room.
void ParticleSystem::Spawn(Random& random, const Mat4& toWorld, const Quat& rotation) {
  Vec3 position(0.0f), direction(0, 0, 1);
  if (shape == ParticleShape::Sphere) {
    const Vec3 u = random.InsideUnitSphere();
    position = u * radius;
    direction = math::SafeNormalize(u);
    if (direction == Vec3(0.0f)) direction = Vec3(0, 1, 0);
  } else {
    const Vec2 d = random.InsideUnitCircle();
    const float a = angle * kDeg2Rad;
    position = Vec3(d.x * radius, d.y * radius, 0.0f);
    // The tilt grows with distance from the axis. At 25 degrees the centre goes straight along z
    // and the rim leans the full 25. Between them the vector is shorter than 1, hence the
    // normalizing.
    direction = glm::normalize(Vec3(d.x * std::sin(a), d.y * std::sin(a), std::cos(a)));
  }
  if (worldSpace) {
    position = Vec3(toWorld * Vec4(position, 1.0f));
    direction = rotation * direction;
  }
  Particle& p = pool_[alive_++];
  p.position = position;
  p.velocity = direction * Draw(random, startSpeed);
  p.age = 0;
  // The floor keeps age / lifetime in SizeOf and ColorOf from dividing by zero.
  p.lifetime = std::max(Draw(random, startLifetime), 1e-4f);
  p.startSize = Draw(random, startSize);
  p.startColor = startColor;
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0) dt = 0;
  // the live particles' lines asked for at once, rather than one miss after the other
  const char* const end = reinterpret_cast<const char*>(pool_.data() + alive_);
  for (const char* at = reinterpret_cast<const char*>(pool_.data()); at < end; at += 64)
    engine::PrefetchForWrite(at);
  // live particles age, move and fade; the dead ones leave the pool (the last one takes the slot)
  Vec3 gravity(0, -kGravity * gravityModifier, 0);
  // Turns world gravity into the system's own space. With a y scale of 2 and no rotation the local
  // pull is halved, and the scale doubles it again in world space.
  if (!worldSpace && gravityModifier != 0) {
    const Transform& t = GetTransform();
    const Vec3 s = t.LossyScale();
    gravity = t.InverseTransformDirection(gravity);
    gravity /= Vec3(s.x == 0 ? 1 : s.x, s.y == 0 ? 1 : s.y, s.z == 0 ? 1 : s.z);
  }
  const Vec3 fall = gravity * dt;
  Particle* const pool = pool_.data();
  size_t alive = alive_;
  for (size_t i = 0; i < alive;) {
    Particle& p = pool[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The index stays put, because the particle moved in from the end has not been stepped yet.
      p = pool[--alive];
      continue;
    }
    p.velocity += fall;
    p.position += p.velocity * dt;
    ++i;
  }
  alive_ = alive;

  // emission: the count emitted so far in a cycle follows rate × cycle time exactly
  const double cycle = std::max(duration, 1e-3f);
  double left = dt;
  // Splits the step at cycle ends: 4.9 s into a 5 s cycle, a step of 0.3 s spends 0.1 there and
  // 0.2 in the next. The guard bounds the work when dt is huge against the duration.
  for (int guard = 0; playing_ && left > 0 && guard < 1000; ++guard) {
    const double step = std::min(left, cycle - cycleTime_);
    cycleTime_ += step;
    left -= step;
    // At rate 10, 0.25 s makes 2 due and 0.35 s makes 3, so one more is emitted. The small addend
    // keeps rounding error from delaying a particle.
    const auto due = static_cast<int64_t>(std::floor(emissionRate * cycleTime_ + 1e-6));
    if (due > emittedInCycle_) {
      Emit(static_cast<int>(due - emittedInCycle_));
      // Advances even if the pool was full, so dropped particles are not made up later.
      emittedInCycle_ = due;
    }
    if (cycleTime_ + 1e-9 >= cycle) {
      if (looping)
        StartCycle();
      else
        playing_ = false;
    }
  }

  if (finishPending_ && !IsAlive()) {
    // Cleared first, so the action runs once per Play; a Stop also leads here once the last
    // particle is gone.
    finishPending_ = false;
    if (stopAction == ParticleStopAction::Disable)
      GetGameObject().SetActive(false);
    else if (stopAction == ParticleStopAction::Destroy)
      GetWorld().Destroy(&GetGameObject());
  }
}

}  // namespace engine
