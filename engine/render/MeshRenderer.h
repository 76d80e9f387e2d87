#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class RenderSystem;

// Draws a mesh at its object's transform. Material slot i draws submesh i (primitives have one);
// slots beyond the mesh's submeshes draw nothing, an empty slot draws with Material::Default().
// Data: {"type": "MeshRenderer", "mesh": "capsule", "materials": ["UnitBlue"], "castShadows": true}
// (also "receiveShadows", and "lod": false to keep the full version where the far one would show)
class MeshRenderer : public Behaviour {
 public:
  MeshRef mesh;
  std::vector<AssetRef<Material>> materials;
  bool castShadows = true;
  bool receiveShadows = true;
  // false: the full version at any distance, never the far one (flat shapes whose outline shows)
  bool lod = true;

  template <class F>
  static void Describe(F& f) {
    f.Field("mesh", &MeshRenderer::mesh);
    f.Field("materials", &MeshRenderer::materials);
    f.Field("castShadows", &MeshRenderer::castShadows);
    f.Field("receiveShadows", &MeshRenderer::receiveShadows);
    f.Field("lod", &MeshRenderer::lod);
  }

  ~MeshRenderer() override;

  const Mesh* GetMesh() const { return mesh.Get(); }
  // A primitive's name or a mesh asset of the world's assets; false (and no mesh) when unknown.
  bool SetMesh(std::string_view name);
  void SetMesh(std::shared_ptr<const Mesh> m);

  size_t MaterialCount() const { return materials.size(); }
  // The material of slot i (null for an empty or missing slot).
  const Material* GetMaterial(size_t i = 0) const {
    return i < materials.size() ? materials[i].Get() : nullptr;
  }
  // Replaces slot i (the list grows when needed); the next frame draws with it.
  void SetMaterial(size_t i, AssetRef<Material> material);
  void SetMaterial(size_t i, std::shared_ptr<const Material> material);
  void SetMaterial(std::shared_ptr<const Material> material) { SetMaterial(0, std::move(material)); }
  void SetMaterials(std::vector<AssetRef<Material>> list) { materials = std::move(list); }

  // The mesh's bounds in world space (empty without a mesh).
  Bounds WorldBounds() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  RenderSystem* system_ = nullptr;
  size_t slot_ = static_cast<size_t>(-1);
  mutable Bounds worldBounds_;
  mutable uint64_t boundsVersion_ = 0;
  mutable uint64_t boundsMesh_ = 0;  // Mesh::id
};

}  // namespace engine
