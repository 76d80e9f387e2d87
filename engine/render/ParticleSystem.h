#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class RenderSystem;
class Random;

enum class ParticleShape { Sphere, Cone };
// What a system does when it has finished (not emitting, every particle gone) after playing.
enum class ParticleStopAction { None, Disable, Destroy };

template <>
struct EnumNames<ParticleShape> {
  static constexpr std::array<const char*, 2> names{"Sphere", "Cone"};
};
template <>
struct EnumNames<ParticleStopAction> {
  static constexpr std::array<const char*, 3> names{"None", "Disable", "Destroy"};
};

// A value drawn uniformly from [min, max] for each particle. Data: a number, or [min, max].
struct ParticleRange {
  float min = 0, max = 0;
  ParticleRange() = default;
  ParticleRange(float v) : min(v), max(v) {}
  ParticleRange(float lo, float hi) : min(lo), max(hi) {}
};

template <>
struct Codec<ParticleRange> {
  static std::string Name() { return "number or [min, max]"; }
  static void Read(const Json& j, ParticleRange& v, ReadContext& ctx);
  static void Copy(const ParticleRange& s, ParticleRange& d, CopyContext&) { d = s; }
  static Json Write(const ParticleRange& v) {
    if (v.min == v.max) return v.min;
    return Json::array({v.min, v.max});
  }
};

// One live particle. Positions and velocities are in world space when the system simulates in world
// space, else in the system's own space.
// A live particle; its size and colour of the moment follow from its age (ParticleSystem::SizeOf,
// ColorOf), computed only where they are drawn.
struct Particle {
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  float age = 0;
  float lifetime = 1;
  float startSize = 1;
  Color startColor;
};

// A particle effect, simulated headless every frame (in its frame hook) with the world's random
// source; the renderer draws the particles as camera-facing squares.
//
// A cycle lasts `duration` seconds: it starts with `burstCount` particles and emits `emissionRate`
// particles per second through it; a looping system starts the next cycle, a one-shot system stops
// emitting and has finished once its last particle died. Particles start on the shape (a sphere of
// `radius`, or a cone along +z with a base disc of `radius` opening by `angle` degrees), move out at
// the start speed, fall by gravity × `gravityModifier` and die at their lifetime. With
// colorOverLifetime their colour runs from the start colour to `endColor`; their size runs from the
// start size to start size × `endSize`. The pool holds `maxParticles`; emissions beyond it are dropped.
class ParticleSystem : public Behaviour {
  // The state a frame's simulation reads and writes, first in the object next to the behaviour's own
  // fields that the frame pass reads, then the settings it reads: a few cache lines per system.
  std::vector<Particle> pool_;
  size_t alive_ = 0;
  double cycleTime_ = 0;  // double: the emitted count follows rate × time without drift
  int64_t emittedInCycle_ = 0;
  bool playing_ = false;
  bool finishPending_ = false;  // played since the last stop action
  // the world, kept from the enabling: the frame hook reads its time without a trip through the
  // object (a cold line in a pass over thousands of effects)
  World* world_ = nullptr;

 public:
  static constexpr float kGravity = 9.81f;

  bool looping = true;
  bool worldSpace = false;
  ParticleStopAction stopAction = ParticleStopAction::None;
  float duration = 5.0f;
  float emissionRate = 10.0f;
  float gravityModifier = 0.0f;
  bool playOnAwake = true;
  ParticleRange startLifetime{5.0f};
  ParticleRange startSpeed{5.0f};
  ParticleRange startSize{1.0f};
  Color startColor = Color::White();
  bool colorOverLifetime = false;
  Color endColor{1, 1, 1, 0};
  float endSize = 1.0f;
  int burstCount = 0;
  ParticleShape shape = ParticleShape::Cone;
  float radius = 1.0f;
  float angle = 25.0f;
  int maxParticles = 1000;
  AssetRef<Material> material;

  template <class F>
  static void Describe(F& f) {
    f.Field("playOnAwake", &ParticleSystem::playOnAwake);
    f.Field("looping", &ParticleSystem::looping);
    f.Field("duration", &ParticleSystem::duration);
    f.Field("startLifetime", &ParticleSystem::startLifetime);
    f.Field("startSpeed", &ParticleSystem::startSpeed);
    f.Field("startSize", &ParticleSystem::startSize);
    f.Field("startColor", &ParticleSystem::startColor);
    f.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    f.Field("endColor", &ParticleSystem::endColor);
    f.Field("endSize", &ParticleSystem::endSize);
    f.Field("emissionRate", &ParticleSystem::emissionRate);
    f.Field("burstCount", &ParticleSystem::burstCount);
    f.Field("gravityModifier", &ParticleSystem::gravityModifier);
    f.Field("shape", &ParticleSystem::shape);
    f.Field("radius", &ParticleSystem::radius);
    f.Field("angle", &ParticleSystem::angle);
    f.Field("maxParticles", &ParticleSystem::maxParticles);
    f.Field("worldSpace", &ParticleSystem::worldSpace);
    f.Field("stopAction", &ParticleSystem::stopAction);
    f.Field("material", &ParticleSystem::material);
  }

  ~ParticleSystem() override;

  // Starts a new cycle (with its burst) unless already playing.
  void Play();
  // Stops emitting; the live particles play out unless clear is set.
  void Stop(bool clear = false);
  // Removes every live particle.
  void Clear() { alive_ = 0; }
  // Emitting (a cycle is running).
  bool IsPlaying() const { return playing_; }
  // Emitting or particles still live.
  bool IsAlive() const { return playing_ || alive_ > 0; }
  // Emits count particles at once (also while stopped).
  void Emit(int count);
  int ParticleCount() const { return static_cast<int>(alive_); }
  std::span<const Particle> Particles() const { return {pool_.data(), alive_}; }
  // A live particle's size and colour at its age.
  float SizeOf(const Particle& p) const {
    return p.startSize * math::LerpUnclamped(1.0f, endSize, p.age / p.lifetime);
  }
  Color ColorOf(const Particle& p) const {
    return colorOverLifetime ? LerpColor(p.startColor, endColor, p.age / p.lifetime) : p.startColor;
  }
  // Seconds into the current cycle.
  float CycleTime() const { return static_cast<float>(cycleTime_); }

  // Advances the particles and the emission by dt seconds (the frame hook calls it with the frame time).
  void Simulate(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 protected:
  // stage 0 the state and settings a step reads, 1 the live particles
  void PrefetchUpdate(int stage) const override;

 private:
  friend class RenderSystem;
  void EnsurePool();
  void Spawn(Random& random, const Mat4& toWorld, const Quat& rotation);
  void StartCycle();

  RenderSystem* system_ = nullptr;
  size_t slot_ = static_cast<size_t>(-1);
};

}  // namespace engine
