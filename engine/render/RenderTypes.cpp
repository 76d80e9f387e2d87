/*
 * Enters four render components into the type registry under their names and gives the asset
 * validator a loading check for materials and one for meshes, all of it when RegisterRenderTypes
 * runs.
 */
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/AssetValidator.h"
#include "engine/scene/EngineTypes.h"
#include "engine/scene/Type.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
template <class A>
void AddAssetKind() {
  AssetValidator::AddKind(A::kFolder,
                          [](World& world, const std::string& name, std::vector<DataError>& errors) {
                            // The returned asset is ignored; what counts is the errors list that
                            // Get is handed.
                            world.GetAssets().Get<A>(name, &errors);
                          });
}
}  // namespace

void RegisterRenderTypes() {
  auto& types = TypeRegistry::Get();
  types.Register<MeshRenderer>("MeshRenderer");
  types.Register<ParticleSystem>("ParticleSystem");
  types.Register<LineRenderer>("LineRenderer");
  types.Register<Light>("Light");
  AddAssetKind<Material>();
  AddAssetKind<Mesh>();
}

}  // namespace engine
