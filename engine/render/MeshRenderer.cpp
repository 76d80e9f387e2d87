/*
 * Connects an object to the render system and manages the mesh, materials and world bounds it is
 * drawn with. Enabling registers the renderer, and disabling or destruction removes it. Changes to
 * mesh or materials only replace the stored references.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

MeshRenderer::~MeshRenderer() {
  if (system_) system_->Remove(*this);
}

void MeshRenderer::OnEnable() {
  RenderSystem::Of(GetWorld()).Add(*this);
}

void MeshRenderer::OnDisable() {
  if (system_) system_->Remove(*this);
}

bool MeshRenderer::SetMesh(std::string_view name) {
  // The requested name is kept even when nothing is found, while the mesh itself becomes null.
  mesh.name = std::string(name);
  mesh.mesh = Primitives::Find(name);
  if (!mesh.mesh && !name.empty()) {
    std::error_code ec;
    std::vector<DataError> errors;
    Assets& assets = GetWorld().GetAssets();
    if (assets.HasRoot() && std::filesystem::exists(assets.PathOf(Mesh::kFolder, name), ec))
      mesh.mesh = assets.Get<Mesh>(name, &errors);
    if (!mesh.mesh) {
      std::string why = errors.empty() ? "unknown mesh (a primitive: " + Primitives::NameList() + ")"
                                       : errors.front().ToString();
      Log::Warning("MeshRenderer on \"" + GetGameObject().Name() + "\": cannot use mesh \"" + mesh.name +
                   "\": " + why);
    }
  }
  return mesh.mesh != nullptr;
}

void MeshRenderer::SetMesh(std::shared_ptr<const Mesh> m) {
  // The name is read before the move, which leaves m null.
  mesh.name = m ? m->name : std::string();
  mesh.mesh = std::move(m);
}

void MeshRenderer::SetMaterial(size_t i, AssetRef<Material> material) {
  // Setting slot 2 of an empty list creates slots 0 and 1 as empty ones.
  if (i >= materials.size()) materials.resize(i + 1);
  materials[i] = std::move(material);
}

void MeshRenderer::SetMaterial(size_t i, std::shared_ptr<const Material> material) {
  AssetRef<Material> ref;
  ref.name = material ? material->name : std::string();
  ref.asset = std::move(material);
  SetMaterial(i, std::move(ref));
}

Bounds MeshRenderer::WorldBounds() const {
  const Mesh* m = mesh.Get();
  if (!m) return {};
  const Transform& t = GetTransform();
  // Recomputed only when the mesh or the transform has changed. Finished meshes have ids from 1,
  // so the initial 0 forces the first computation.
  if (boundsMesh_ != m->id || boundsVersion_ != t.Version()) {
    worldBounds_ = m->bounds.Transformed(t.LocalToWorld());
    boundsMesh_ = m->id;
    boundsVersion_ = t.Version();
  }
  return worldBounds_;
}

}  // namespace engine
