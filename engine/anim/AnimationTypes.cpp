/*
 * Makes the two animation component types known to the type registry and gives the asset validator
 * a check for each of two asset kinds, clips and controllers.
 */
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/scene/AssetValidator.h"
#include "engine/scene/Assets.h"
#include "engine/scene/EngineTypes.h"
#include "engine/scene/Type.h"
#include "engine/scene/World.h"

namespace engine {

void RegisterAnimationTypes() {
  TypeRegistry::Get().Register<Animator>("Animator");
  TypeRegistry::Get().Register<ClipPlayer>("ClipPlayer");
  // The asset itself is not used here: getting it by name is what fills errors.
  AssetValidator::AddKind("clips", [](World& world, const std::string& name, std::vector<DataError>& errors) {
    world.GetAssets().Get<AnimationClip>(name, &errors);
  });
  AssetValidator::AddKind("controllers",
                          [](World& world, const std::string& name, std::vector<DataError>& errors) {
                            world.GetAssets().Get<AnimatorController>(name, &errors);
                          });
}

}  // namespace engine
