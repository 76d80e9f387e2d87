#pragma once

#include <array>
#include <cstddef>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Fields.h"

namespace engine {

class RenderSystem;

enum class LightType { Directional };

template <>
struct EnumNames<LightType> {
  static constexpr std::array<const char*, 1> names{"Directional"};
};

// The scene's sun: a directional light shining along its object's +z, and the ambient colour that
// lights every lit surface from all sides. The first enabled light lights the frame.
// Data: {"type": "Light", "color": "#fff4e0", "intensity": 1.1, "shadows": true, "ambient": "#667080"}
class Light : public Behaviour {
 public:
  LightType lightType = LightType::Directional;
  Color color = Color::White();
  float intensity = 1.0f;
  bool shadows = true;
  Color ambient{0.4f, 0.4f, 0.4f, 1.0f};

  template <class F>
  static void Describe(F& f) {
    f.Field("lightType", &Light::lightType);
    f.Field("color", &Light::color);
    f.Field("intensity", &Light::intensity);
    f.Field("shadows", &Light::shadows);
    f.Field("ambient", &Light::ambient);
  }

  ~Light() override;
  // The way the light travels (the object's forward).
  Vec3 Direction() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  RenderSystem* system_ = nullptr;
  size_t slot_ = static_cast<size_t>(-1);
};

}  // namespace engine
