/*
 * Checks asset files and settings.json, and turns the findings into printed lines and an exit
 * code. Both kinds of check report into one error list, so the summary and the exit code rest on a
 * single count. Named files are split by file name, because settings.json goes to the services'
 * loader and the rest to the asset validator.
 */
#include <ostream>

#include "app/Cli.h"
#include "engine/scene/AssetValidator.h"
#include "engine/services/ServiceSettings.h"
#include "game/GameTypes.h"

namespace app {

namespace {
const char* const kValidateUsage =
    "usage: mergecrowd validate [--assets DIR] [PATH...]\n"
    "\n"
    "Checks every asset (project.json, the build list, scenes, templates and the other asset kinds) or\n"
    "only the named files, and settings.json with the MERGECROWD_* overrides of the environment.\n"
    "Prints one line per problem: FILE: JSON-PATH: MESSAGE.\n"
    "Exit 0 when everything is valid, 2 when a problem was found.\n"
    "  --assets DIR  the assets folder (default: $MERGECROWD_ASSETS or the source tree's assets/)\n";
}

int RunValidateCommand(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto parsed = ParseOptions(argsIn, {{"--assets"}}, error);
  if (parsed && parsed->help) {
    out << kValidateUsage;
    return 0;
  }
  if (!parsed) {
    err << "validate: " << error << "\n" << kValidateUsage;
    return 2;
  }
  const auto assetsOpt = parsed->Value("--assets");
  const std::vector<std::string>& args = parsed->words;
  game::RegisterGameTypes();
  const std::filesystem::path assets = assetsOpt ? std::filesystem::path(*assetsOpt) : AssetsDir();
  std::vector<engine::DataError> errors;
  // settings.json (the services' keys, ids and addresses) is checked with the environment's overrides
  std::vector<std::filesystem::path> settingsFiles, files;
  // Only the last part of the path decides: `conf/settings.json` goes to the services' check,
  // `conf/settings.json.bak` to the asset validator.
  for (const auto& a : args)
    (std::filesystem::path(a).filename() == "settings.json" ? settingsFiles : files).emplace_back(a);
  // ValidateAll's result replaces the whole list, so this has to run before the settings loop.
  // When settings.json is the only file named, neither branch runs.
  if (args.empty()) {
    errors = engine::AssetValidator::ValidateAll(assets);
    settingsFiles.push_back(assets / "settings.json");
  } else if (!files.empty()) {
    errors = engine::AssetValidator::ValidateFiles(assets, files);
  }
  for (const auto& file : settingsFiles) engine::ServiceSettings::LoadWithEnvironment(file, errors);
  for (const auto& e : errors) err << e.ToString() << "\n";
  if (!errors.empty()) {
    err << errors.size() << (errors.size() == 1 ? " problem\n" : " problems\n");
    return 2;
  }
  out << "all assets valid\n";
  return 0;
}

}  // namespace app
