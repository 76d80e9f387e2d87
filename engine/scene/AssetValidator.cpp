/*
 * Checks assets by building them in a throwaway world and collecting what goes wrong as
 * DataErrors. A registry maps an asset folder to its check and file extension. ValidateAll lists
 * the files of the registered folders, ValidateFiles works out the folder from a given path, and
 * both then run the kind's check. One run shares one scratch world, and so one asset cache, which
 * is why checks destroy what they build. Kinds and scene rules must be registered before a run to
 * take part in it.
 */
#include "engine/scene/AssetValidator.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
struct Kind {
  AssetValidator::Check check;
  // With its leading dot, as it is compared with path::extension().
  std::string extension;
};

// Built on the first call, so AddKind also works from another file's static initializer. The map
// is ordered by folder name, so scenes are checked before templates.
std::map<std::string, Kind>& Kinds() {
  static std::map<std::string, Kind> kinds{
      {"scenes", {&AssetValidator::CheckScene, ".json"}},
      {"templates", {&AssetValidator::CheckTemplate, ".json"}},
  };
  return kinds;
}

void DestroyStaged(World& world, const std::vector<GameObject*>& roots) {
  // last first: each root then comes off the end of the world's list
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) world.DestroyImmediate(*it);
}

// The world's own start-up log lines (project.json problems) are reported through the errors instead.
struct ScratchWorld {
  // Must stay declared before world: members are built in this order, so the capture exists while
  // World's constructor runs and outlives the world.
  LogCapture quiet;
  World world;
  explicit ScratchWorld(const std::filesystem::path& dir) : world(WorldConfig{dir, 1}) {}
};
}  // namespace

std::vector<AssetValidator::SceneRule>& SceneRules() {
  static std::vector<AssetValidator::SceneRule> rules;
  return rules;
}

void AssetValidator::AddSceneRule(SceneRule rule) {
  SceneRules().push_back(std::move(rule));
}

// Adding a folder again replaces its check and extension.
void AssetValidator::AddKind(std::string folder, Check check, std::string extension) {
  Kinds()[std::move(folder)] = {std::move(check), std::move(extension)};
}

namespace {
// The validator reads every asset a file names at once, so that each problem is reported at the file that
// names it (the game reads some of them only when they are first used).
class LoadAtOnce {
 public:
  explicit LoadAtOnce(Assets& assets) : assets_(assets), was_(assets.LoadOnUse()) {
    assets.SetLoadOnUse(false);
  }
  // Puts back the former value rather than true, so that an inner guard ending early leaves
  // loading at once in force for the outer one.
  ~LoadAtOnce() { assets_.SetLoadOnUse(was_); }
  LoadAtOnce(const LoadAtOnce&) = delete;
  LoadAtOnce& operator=(const LoadAtOnce&) = delete;

 private:
  Assets& assets_;
  bool was_;
};
}  // namespace

void AssetValidator::CheckScene(World& world, const std::string& name, std::vector<DataError>& errors) {
  const LoadAtOnce atOnce(world.GetAssets());
  const auto path = world.GetAssets().PathOf("scenes", name);
  const Json* doc = world.GetAssets().LoadJson(path, errors);
  if (!doc) return;
  ReadContext ctx(path.string(), errors, &world.GetAssets());
  ReadContext::Scope scope;
  ctx.SetScope(&scope);
  // errors also holds the problems of files checked earlier, so count from here: with 3 already in
  // the list, one new error makes 4 and the rules are skipped.
  const size_t before = errors.size();
  auto roots = SceneLoader::BuildScene(world, *doc, ctx);
  // Needs the whole scene built, and comes before the count is compared so that an error it adds
  // also holds back the rules.
  ctx.RunFixups();
  if (errors.size() == before)  // a scene that did not load is not judged further
    for (const auto& rule : SceneRules()) rule(roots, path.string(), errors);
  DestroyStaged(world, roots);
}

void AssetValidator::CheckTemplate(World& world, const std::string& name, std::vector<DataError>& errors) {
  const LoadAtOnce atOnce(world.GetAssets());
  // A template that already failed while a scene was checked gives null and adds nothing, since
  // its errors are in the list.
  auto tmpl = world.GetAssets().Get<Template>(name, &errors);
  if (!tmpl) return;
  GameObject* go = SceneLoader::BuildTemplate(world, *tmpl, nullptr, errors);
  if (go) world.DestroyImmediate(go);
}

std::vector<DataError> AssetValidator::ValidateAll(const std::filesystem::path& assetsDir) {
  std::vector<DataError> errors;
  const auto projectFile = assetsDir / "project.json";
  auto project = Project::Load(projectFile, errors);
  ScratchWorld scratch(assetsDir);
  for (const auto& scene : project->BuildList()) {
    // The listing below finds just the files that exist, so a scene named in the build list
    // without a file has to be caught here, and is reported at project.json.
    const std::string why = json_file::CheckPath(scratch.world.GetAssets().PathOf("scenes", scene));
    if (why == "file not found")
      errors.push_back({projectFile.string(), "$.scenes",
                        "scene \"" + scene + "\" has no file scenes/" + scene + ".json"});
    else if (!why.empty())
      errors.push_back(
          {projectFile.string(), "$.scenes", "scene \"" + scene + "\": scenes/" + scene + ".json " + why});
  }
  for (const auto& [folder, kind] : Kinds())
    for (const auto& name : scratch.world.GetAssets().List(folder, kind.extension))
      kind.check(scratch.world, name, errors);
  return errors;
}

std::vector<DataError> AssetValidator::ValidateFiles(const std::filesystem::path& assetsDir,
                                                     const std::vector<std::filesystem::path>& files) {
  std::vector<DataError> errors;
  ScratchWorld scratch(assetsDir);
  std::error_code ec;
  // Both sides are made canonical, so that links and ".." in either path do not spoil the
  // comparison below.
  const auto root = std::filesystem::weakly_canonical(assetsDir, ec);
  for (const auto& file : files) {
    const auto full = std::filesystem::weakly_canonical(file, ec);
    if (!std::filesystem::exists(full, ec)) {
      errors.push_back({file.string(), "$", "file not found"});
      continue;
    }
    if (full.filename() == "project.json") {
      Project::Load(full, errors);
      continue;
    }
    // With root /game/assets, /game/assets/scenes/level1.json gives scenes/level1.json: folder
    // "scenes", name "level1". A file outside the root gives a path starting with "..".
    const auto rel = full.lexically_relative(root);
    const std::string folder = rel.empty() ? "" : rel.begin()->string();
    auto kind = Kinds().find(folder);
    // The end() test must come before kind is dereferenced for its extension.
    if (rel.empty() || folder == ".." || kind == Kinds().end() ||
        full.extension() != kind->second.extension) {
      errors.push_back({file.string(), "$",
                        "not an asset of a known kind under " + assetsDir.string() +
                            " (scenes/, templates/, ... with .json files, sounds/ with .wav files)"});
      continue;
    }
    kind->second.check(scratch.world, full.stem().string(), errors);
  }
  return errors;
}

}  // namespace engine
