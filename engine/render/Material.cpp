/*
 * Builds a material from its JSON and holds the one default material that is shared by reference.
 */
#include "engine/render/Material.h"

#include <filesystem>

#include "engine/scene/Assets.h"

namespace engine {

std::shared_ptr<Material> Material::Load(const std::string& name, const Json& doc, ReadContext& ctx) {
  auto m = std::make_shared<Material>();
  m->name = name;
  ReadStruct(doc, m.get(), Codec<Material>::Info(), ctx, "a material");
  // A missing sprite is reported, but the material is still returned with its texture name.
  if (!m->texture.empty() && ctx.GetAssets() && ctx.GetAssets()->HasRoot()) {
    std::error_code ec;
    const Assets& assets = *ctx.GetAssets();
    // With an error code, exists does not throw; a path that cannot be queried counts as missing.
    if (!std::filesystem::exists(assets.PathOf("sprites", m->texture, ".png"), ec) &&
        !std::filesystem::exists(assets.PathOf("sprites", m->texture, ".svg"), ec)) {
      PathScope p(ctx, "texture");
      ctx.Error("no sprite \"" + m->texture + "\" (sprites/" + m->texture + ".png or .svg)");
    }
  }
  return m;
}

const std::shared_ptr<const Material>& Material::Default() {
  // Built once, on the first call, so the returned reference stays valid.
  static const std::shared_ptr<const Material> material = [] {
    auto m = std::make_shared<Material>();
    m->name = "Default";
    return m;
  }();
  return material;
}

}  // namespace engine
