// Scene and template data: any text must be refused with errors or built, never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::LogCapture quiet;
  // Built on the first input and kept for the later ones, with the types registered before the
  // world exists. What an input builds must therefore be destroyed again, or it would pile up and
  // influence later inputs.
  static engine::World* world = [] {
    game::RegisterGameTypes();
    return new engine::World(engine::WorldConfig{MC_FUZZ_ASSETS_DIR, 1});
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<engine::DataError> errors;
  engine::Json doc;
  if (!engine::json_file::Parse(text, "fuzz.json", doc, errors)) return 0;
  {
    engine::ReadContext ctx("fuzz.json", errors, &world->GetAssets());
    engine::ReadContext::Scope scope;
    ctx.SetScope(&scope);
    auto roots = engine::SceneLoader::BuildScene(*world, doc, ctx);
    // Runs once the whole scene is built and while the scope is still alive, since ctx was given
    // its address.
    ctx.RunFixups();
    // Last root first, the reverse of the order in the list.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) world->DestroyImmediate(*it);
  }
  engine::ReadContext tctx("fuzz.json", errors, &world->GetAssets());
  if (auto tmpl = engine::Template::Load("Fuzz", doc, tctx))
    if (engine::GameObject* go = engine::SceneLoader::BuildTemplate(*world, *tmpl, nullptr, errors))
      world->DestroyImmediate(go);
  return 0;
}
