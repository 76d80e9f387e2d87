#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Fields.h"

namespace engine {

// How a surface looks. Mesh, particle and line renderers draw with materials.
//
// assets/materials/<name>.json, every key optional:
//   {"color": "#rrggbb(aa)", "lit": true, "transparent": false, "texture": "<sprite name>",
//    "emission": "#000000"}
// color      base colour (also the tint of the texture); its alpha counts only when transparent
// lit        shaded by the directional light and the ambient colour; false: drawn flat in its colour
// transparent  blended by alpha and drawn after every opaque draw
// texture    a sprite of assets/sprites/ (.png or .svg), multiplied with the colour; empty: none
// emission   added on top of the shaded colour (glow); black: none
struct Material {
  static constexpr const char* kFolder = "materials";
  // read when first drawn (or asked for): nothing headless looks at a material
  static constexpr bool kLoadOnUse = true;

  std::string name;
  Color color = Color::White();
  bool lit = true;
  bool transparent = false;
  std::string texture;
  Color emission = Color::Black();

  template <class F>
  static void Describe(F& f) {
    f.Field("color", &Material::color);
    f.Field("lit", &Material::lit);
    f.Field("transparent", &Material::transparent);
    f.Field("texture", &Material::texture);
    f.Field("emission", &Material::emission);
  }

  bool HasEmission() const { return emission.r > 0 || emission.g > 0 || emission.b > 0; }

  static std::shared_ptr<Material> Load(const std::string& name, const Json& doc, ReadContext& ctx);
  // White, lit, opaque: what a renderer slot without a material draws with.
  static const std::shared_ptr<const Material>& Default();
};

}  // namespace engine
