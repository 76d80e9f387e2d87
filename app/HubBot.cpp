/*
 * Plays the hub scene without a window by pressing its buttons, and reports win and lose screens
 * as JSON lines. RunLoop drives it through two hooks: before a frame the bot sets the pointer,
 * after it the screen is read for a visible NextButton or RetryButton. The win and loss counters
 * live in RunHubSim, and the second hook uses them to tell the bot when to give up. Once the
 * wanted wins or the game time limit is reached, the settings are committed and the summary is
 * printed.
 */
#include "app/HubBot.h"

#include <ostream>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "app/MainLoop.h"
#include "app/Options.h"
#include "engine/platform/OwnedProfile.h"
#include "engine/platform/Profile.h"
#include "engine/platform/SettingsCommitSystem.h"
#include "engine/platform/StoredSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"

namespace app {

namespace {

const char* const kHubUsage =
    "usage: mergecrowd sim --scene Hub [--seed S] [--levels N] [--profile DIR]\n"
    "\n"
    "Plays the hub of the generic level loop headless with a bot that uses only the pointer on what\n"
    "is on screen: it takes each level's steps, gives the second level up once and retries it, and\n"
    "presses Next on the win screen. Prints one JSON object per hub level (level, scene, result,\n"
    "coins, game_seconds) and a summary (\"summary\": true, wins, losses, level, coins, frames).\n"
    "The save document of the profile is played with and kept.\n"
    "  --levels N     hub levels to win before stopping (default 5; the 3 level scenes repeat)\n"
    "  --seed S       seed of the random source (default 1)\n"
    "  --profile DIR  the player's profile folder\n";

// A visible button under its own name, if it can be pressed right now.
engine::Button* VisibleButton(engine::World& world, std::string_view name) {
  engine::GameObject* go = world.Find(name);
  if (!go || !go->ActiveInHierarchy()) return nullptr;
  auto* b = go->GetComponent<engine::Button>();
  return b && b->IsActiveAndEnabled() ? b : nullptr;
}

// The first number of a label, with its minus sign (a level shown as counter + 1 may exceed the int range).
long long NumberIn(const std::string& text) {
  long long n = 0;
  bool any = false, negative = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      // The sign is taken at the first digit and only from the character right before it: "Level
      // -3" gives -3, "Level - 3" gives 3.
      if (!any) negative = i > 0 && text[i - 1] == '-';
      // Digits stop being added once n reaches 10^17, so the result has at most 18 digits and
      // cannot overflow; the rest of a longer number is skipped.
      if (n < 100000000000000000LL) n = n * 10 + (c - '0');
      any = true;
    } else if (any) {
      break;
    }
  }
  return negative ? -n : n;
}

// A missing object or one without a Text gives an empty string, which NumberIn turns into 0.
std::string TextOf(engine::World& world, std::string_view name) {
  engine::GameObject* go = world.Find(name);
  auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
  return t ? t->GetText() : std::string();
}

// Presses and releases the pointer over one button at a time.
class HubBot {
 public:
  // A press takes two frames: one with the pointer held over the button, then one that lets go at
  // the same position. The release frame returns early, so the next button is chosen from the
  // screen as it stands after the release.
  void BeforeFrame(engine::World& world) {
    engine::InputState& input = world.Input();
    if (pressing_) {
      input.SetPointer(input.pointerPosition, false);
      pressing_ = false;
      return;
    }
    // This check comes after the release branch, so a held pointer is let go even during a fade. A
    // missing BlackScreen counts as no fade.
    if (const engine::GameObject* black = world.Find("HubCanvas/BlackScreen"))
      if (auto* img = black->GetComponent<engine::Image>(); img && img->Alpha() > 0.0f)
        return;  // a fade runs
    const char* target = nullptr;
    // The result screen's buttons come first, so a StepButton still visible beside them is not
    // pressed. If giving up is planned but GiveUpButton is not visible, a step is taken and the
    // plan stays for a later press.
    if (VisibleButton(world, "NextButton"))
      target = "NextButton";
    else if (VisibleButton(world, "RetryButton"))
      target = "RetryButton";
    else if (VisibleButton(world, "StepButton"))
      target = (wantGiveUp_ && VisibleButton(world, "GiveUpButton")) ? "GiveUpButton" : "StepButton";
    if (!target) return;
    if (std::string_view(target) == "GiveUpButton") wantGiveUp_ = false;
    auto* rect = world.Find(target)->GetComponent<engine::RectTransform>();
    if (!rect) return;
    const engine::Rect r = rect->ScreenRect();
    input.SetPointer({r.x + r.width * 0.5f, r.y + r.height * 0.5f}, true);
    pressing_ = true;
  }
  void PlanGiveUp() { wantGiveUp_ = true; }

 private:
  bool pressing_ = false;
  bool wantGiveUp_ = false;
};

}  // namespace

bool IsHubSim(const std::vector<std::string>& args) {
  // The bound i + 1 keeps a trailing --scene without a value from reading past the end. The first
  // --scene that has a value decides.
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--scene") return args[i + 1] == "Hub";
  return false;
}

int RunHubSim(const HubSimOptions& options, std::ostream& out, std::ostream& err) {
  game::RegisterGameTypes();
  std::string error;
  engine::OwnedProfile owned;
  engine::StoredSettings* settings = owned.Open(options.profileDir, &error) ? owned.settings.get() : nullptr;
  if (!settings) {
    err << "sim: " << error << "\n";
    return 1;
  }
  int wins = 0, losses = 0;
  long long level = 0, coins = 0;
  long long frames = 0;
  {
    // The world lives in an inner block so that it is gone before the final commit, while the
    // settings it points to are owned outside and outlast it.
    engine::World world(
        engine::WorldConfig{options.assetsDir.empty() ? AssetsDir() : options.assetsDir, options.seed});
    world.SetSettings(settings);
    world.AddSystem<engine::SettingsCommitSystem>(*settings);
    engine::RenderSystem::Of(world).SetEnabled(false);
    if (!world.Scenes().LoadScene("Hub")) {
      err << "sim: scene 'Hub' could not be loaded (see the log above)\n";
      return 2;
    }
    HubBot bot;
    bool shown = false;  // a win or lose screen is up and was reported
    double levelStart = 0;
    LoopOptions loop;
    loop.maxGameSeconds = options.maxGameSeconds;
    loop.beforeFrame = [&](engine::World& w) {
      bot.BeforeFrame(w);
      return true;
    };
    loop.afterFrame = [&](engine::World& w) {
      const bool won = VisibleButton(w, "NextButton") != nullptr;
      const bool lost = VisibleButton(w, "RetryButton") != nullptr;
      // A result screen stays up over several frames; without shown, each of them would print a
      // line and count another win or loss.
      if ((won || lost) && !shown) {
        shown = true;
        level = NumberIn(TextOf(w, "LevelLabel"));
        coins = NumberIn(TextOf(w, "Coins"));
        engine::Scene* scene = w.Scenes().SceneCount() > 1 ? w.Scenes().GetSceneAt(1) : nullptr;
        nlohmann::ordered_json line = {
            {"level", level},
            {"scene", scene ? scene->Name() : std::string()},
            {"result", won ? "win" : "lose"},
            {"coins", coins},
            {"game_seconds", std::round((w.GetTime().time - levelStart) * 1000.0) / 1000.0}};
        out << line.dump() << "\n";
        won ? ++wins : ++losses;
      } else if (!won && !lost && shown) {
        shown = false;
        // The clock restarts when the result screen closes, so a retry is timed on its own and the
        // time on that screen is left out.
        levelStart = w.GetTime().time;
        // Holds when the first win's screen closes. The given-up level then counts as a loss, so
        // at the later closings losses is no longer 0 and the plan is not made again. A loss on
        // the first level rules it out too.
        if (wins == 1 && losses == 0) bot.PlanGiveUp();  // the second level is given up once
      }
      // Ends the run in the frame that reports the last win, so Next is not pressed for it.
      return wins < options.levels;
    };
    frames = RunLoop(world, loop).frames;
  }
  if (!settings->Commit()) {
    err << "sim: the stored settings could not be written (see the log above)\n";
    return 1;
  }
  nlohmann::ordered_json summary = {{"summary", true}, {"wins", wins},   {"losses", losses},
                                    {"level", level},  {"coins", coins}, {"frames", frames}};
  out << summary.dump() << "\n";
  // The game time limit can end the loop first: with 3 of 5 levels won the summary is still
  // printed, but the code is 1.
  return wins >= options.levels ? 0 : 1;
}

int RunHubSimCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto parsed = ParseOptions(args, {{"--scene"}, {"--seed"}, {"--levels"}, {"--profile"}}, error);
  if (parsed && parsed->help) {
    out << kHubUsage;
    return 0;
  }
  if (parsed && !parsed->words.empty()) error = "unexpected argument '" + parsed->words[0] + "'";
  if (!error.empty()) {
    err << "sim: " << error << "\n" << kHubUsage;
    return 2;
  }
  const auto seed = parsed->Value("--seed");
  const auto levels = parsed->Value("--levels");
  const auto profile = parsed->Value("--profile");
  if (profile && profile->empty()) return BadProfile(err, "sim");
  HubSimOptions options;
  if (seed && !ParseWholeNumber(*seed, options.seed)) {
    err << "sim: --seed takes a whole number, not '" << *seed << "'\n";
    return 2;
  }
  uint64_t v = 0;
  if (levels) {
    if (!ParseWholeNumber(*levels, 1, 10000, v)) {
      err << "sim: --levels takes a whole number from 1 to 10000, not '" << *levels << "'\n";
      return 2;
    }
    options.levels = static_cast<int>(v);
  }
  options.profileDir = profile ? std::filesystem::path(*profile) : engine::DefaultProfileDir();
  return RunHubSim(options, out, err);
}

}  // namespace app
