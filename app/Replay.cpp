/*
 * Records play sessions as text, one header line plus frame lines and "#" lines, and plays them
 * again to check that the game takes the same course. While recording, state checksums, level
 * results and the final frame count are written between the frames; a replay recomputes them from
 * the same seed, input, frame times and starting settings. A fingerprint of the assets tells
 * whether the rules are still the same. Recorder and playback both count a frame once per world
 * step, and this shared count is what lines their checks up. The window command and the headless
 * functions share these classes and the final report.
 */
#include "app/Replay.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <ostream>
#include <system_error>

#include "app/Bot.h"
#include "app/Cli.h"
#include "app/MainLoop.h"
#include "app/ServicesSetup.h"
#include "app/Trace.h"
#include "engine/platform/OwnedProfile.h"
#include "engine/platform/Profile.h"
#include "engine/platform/SettingsCommitSystem.h"
#include "engine/platform/StoredSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "game/GameTypes.h"
#include "game/core/TempSaveLoad.h"
#include "game/levels/SceneCustomManager.h"

namespace app {

namespace {

// Both constants feed every fingerprint and checksum, so changing one makes existing recordings
// mismatch.
constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// A running hash: each byte is mixed in with xor and then spread by the multiplication, so the
// order of the calls counts as much as the data.
struct Fnv {
  uint64_t h = kFnvOffset;
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
  }
  void Text(std::string_view s) {
    Bytes(s.data(), s.size());
    // Adds the zero byte that ends the literal, to keep neighbouring texts apart: "ab" then "c"
    // must not hash like "a" then "bc".
    Bytes("", 1);
  }
  template <class T>
  void Value(T v) {
    // Hashes the bytes as they lie in memory, so T must be a plain value without padding, and its
    // size is part of the result.
    Bytes(&v, sizeof v);
  }
};

// Fixed at 16 digits with leading zeros, 255 giving 00000000000000ff, so that texts can be
// compared directly. The buffer has one more place for the final zero.
std::string Hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

// Walks the tree depth first, in child order. An object with a RectTransform adds nothing itself,
// but its children are still visited.
void HashObject(const engine::GameObject& go, Fnv& f) {
  if (!go.GetComponent<engine::RectTransform>()) {
    f.Text(go.Name());
    f.Value<uint8_t>(go.ActiveInHierarchy());
    const engine::Vec3 p = go.GetTransform().Position();
    // Hashes the exact bits, so the smallest difference in a position shows; even 0.0 and -0.0
    // count as different.
    for (float c : {p.x, p.y, p.z}) f.Value(std::bit_cast<uint32_t>(c));
  }
  for (const engine::Transform* child : go.GetTransform().Children()) HashObject(child->GetGameObject(), f);
}

// A folder under the system's temporary folder that is removed with this object.
std::filesystem::path NewTempFolder() {
  // The process id separates programs running at once, and the counter separates several playbacks
  // within one of them.
  static std::atomic<int> counter{0};
  std::error_code ec;
  const auto dir = std::filesystem::temp_directory_path(ec) /
                   ("mergecrowd-replay-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(dir, ec);
  return dir;
}

}  // namespace

// Hashes the rules version and then the relative path, size and content of each regular file found
// under the assets folder. Renaming a file or changing one byte gives another fingerprint; moving
// the whole folder does not.
std::string RulesFingerprint(const std::filesystem::path& assetsDir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(assetsDir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  // Directory iteration has no fixed order, so without sorting the same assets could give
  // different fingerprints.
  std::sort(files.begin(), files.end());
  Fnv f;
  f.Value(kRulesVersion);
  std::string content;
  for (const auto& file : files) {
    f.Text(file.lexically_relative(assetsDir).generic_string());
    std::ifstream in(file, std::ios::binary);
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The size marks where one file's content ends and the next path begins.
    f.Value(content.size());
    f.Bytes(content.data(), content.size());
  }
  return Hex(f.h);
}

// Covers the object tree, the game state if there is a controller, and the gold. Adding, dropping
// or reordering a part changes the sums, and recordings made before would then be reported as
// different.
uint64_t StateChecksum(const engine::World& world) {
  Fnv f;
  for (const engine::GameObject* root : world.Roots()) HashObject(*root, f);
  if (GameController::IsInitiated()) f.Value(static_cast<int>(GameController::GameState()));
  f.Value(TempSaveLoad::Gold());
  return f.h;
}

// Call once after every step. A controller other than the remembered one marks the start of a
// level and resets the per-level data; the result is stored once, in the frame in which the level
// is decided.
void SessionReferee::AfterFrame(engine::World& world) {
  ++frames_;
  seconds_ = world.GetTime().time;
  GameController* now = GameController::IsInitiated() ? GameController::Instance() : nullptr;
  if (now && now != level_.Get()) {
    level_ = now;
    current_ = SimResult{};
    current_->scene = world.Scenes().ActiveScene().Name();
    // Stands until the referee writes "win" or "lose". A level left undecided is not added to the
    // results, so this text does not reach them.
    current_->result = "timeout";
    current_->goldBefore = TempSaveLoad::Gold();
    levelNumber_ = SceneCustomManager::GetNumberOfCurrentLevelOnStart();
    // The controller is first seen after the frame it appeared in, and that frame belongs to the
    // level. Seen after frame 100 and decided after frame 400, the level counts 400 - 99 = 301
    // frames.
    framesAtStart_ = frames_ - 1;
    secondsAtStart_ = seconds_;
    referee_.emplace();
    decided_ = false;
  }
  if (!current_ || decided_) return;
  if (!referee_->AfterFrame(*current_)) return;
  decided_ = true;
  current_->frames = frames_ - framesAtStart_;
  current_->gameSeconds = seconds_ - secondsAtStart_;
  current_->kills = GameController::KillByLevel();
  current_->goldAfter = TempSaveLoad::Gold();
  nlohmann::ordered_json j = current_->ToJson();
  j["level_number"] = levelNumber_;
  // Flushed at once, so that whoever reads the stream sees each result when it is decided.
  if (echo) *echo << j.dump() << "\n" << std::flush;
  results_.push_back(std::move(j));
}

bool SessionRecorder::Open(const std::filesystem::path& file, const ReplayHeader& header,
                           std::string* error) {
  std::error_code ec;
  // An error here is not looked at, because opening the file below then fails and is reported.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  file_ = std::make_unique<std::ofstream>(file, std::ios::binary | std::ios::trunc);
  if (!*file_) {
    if (error) *error = file.string() + ": cannot write the recording";
    file_.reset();
    return false;
  }
  recorder_.Begin(frames_text_, {header.scene, header.seed});
  frames_text_.str("");  // the recorder's own header: this one says more
  // LoadReplay takes scene and seed from the input reader's view of this line and the other fields
  // from its own parse, so both readers must go on understanding it.
  nlohmann::ordered_json h = {{"format", "mergecrowd-input"}, {"version", 1},
                              {"scene", header.scene},        {"seed", header.seed},
                              {"rules", header.rules},        {"rules_version", kRulesVersion},
                              {"ads", header.adViewer},       {"profile", header.profile}};
  *file_ << h.dump() << '\n';
  return true;
}

// Frame lines pass through a buffer while "#" lines go straight to the file. Flushing before each
// step keeps them in order, and clearing the buffer keeps a frame from being written twice.
void SessionRecorder::FlushFrames() {
  *file_ << frames_text_.str();
  frames_text_.str("");
}

// Does nothing unless a file is open. The input must be final by now, since the step that follows
// uses it.
void SessionRecorder::BeforeStep(float frameSeconds, const engine::InputState& input) {
  if (!file_) return;
  recorder_.Record(frameSeconds, input);
  FlushFrames();
}

void SessionRecorder::AfterStep(engine::World& world) {
  if (!file_) return;
  ++frames_;
  referee_.AfterFrame(world);
  // The sum describes the state after this many steps. ReplayChecker looks it up by the same
  // count, starting from 1.
  if (frames_ % kChecksumEvery == 0)
    *file_ << "# check " << frames_ << ' ' << Hex(StateChecksum(world)) << '\n';
  // The index remembers how many results are already in the file, so only new ones are appended.
  for (; resultsWritten_ < referee_.Results().size(); ++resultsWritten_)
    *file_ << "# result " << referee_.Results()[resultsWritten_].dump() << '\n';
}

// Writes the end line that marks a complete recording; ReportReplay treats a file without one as
// cut short. Returns false if nothing is open, so a second call fails too.
bool SessionRecorder::Close() {
  if (!file_) return false;
  recorder_.Close();
  *file_ << "# end " << frames_ << '\n';
  file_->close();
  // Stream errors stay set, so this one test also catches a write that failed earlier, such as on
  // a full disk.
  const bool ok = !file_->fail();
  file_.reset();
  return ok;
}

// Reads the text twice: the input reader takes the frames, then the loop here takes the header's
// extra fields and the "#" lines. Frame lines are passed over in the second round.
bool LoadReplay(const std::filesystem::path& path, ReplayFile& replay, std::string* error) {
  std::error_code ec;
  // On some systems a folder can be opened as a stream and fails only on reading, so it is caught
  // here with a clear message.
  if (std::filesystem::is_directory(path, ec)) {
    if (error) *error = path.string() + ": is a folder, not a recording";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path.string() + ": cannot open the recording";
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream frames(text);
  engine::InputReplay input;
  if (!input.Read(frames, path.string(), error)) return false;
  replay = ReplayFile{};
  replay.input = std::move(input);
  auto fail = [&](int line, const std::string& why) {
    if (error) *error = path.string() + ":" + std::to_string(line) + ": " + why;
    return false;
  };
  std::istringstream lines(text);
  std::string line;
  int lineNo = 0;
  bool header = false;
  while (std::getline(lines, line)) {
    ++lineNo;
    if (line.empty()) continue;
    if (!header && line[0] != '#') {
      header = true;
      // Parsing without exceptions gives a discarded value for bad JSON, and contains() is false
      // on it, so the checks below skip it.
      const auto h = nlohmann::json::parse(line, nullptr, false);
      replay.header.scene = replay.input.Header().scene;
      replay.header.seed = replay.input.Header().seed;
      // Another rules version is stored as text such as "version 3". That can never equal a
      // 16-digit fingerprint, so the report warns and names the version.
      if (h.contains("rules_version") && h["rules_version"] != kRulesVersion)
        replay.header.rules = "version " + h["rules_version"].dump();
      else if (h.contains("rules") && h["rules"].is_string())
        replay.header.rules = h["rules"].get<std::string>();
      if (h.contains("ads")) {
        if (!h["ads"].is_string() || !ParseAdViewer(h["ads"].get<std::string>()))
          return fail(lineNo, "\"ads\" must be one of person, watch, skip, none");
        replay.header.adViewer = h["ads"].get<std::string>();
      }
      if (h.contains("profile")) {
        if (!h["profile"].is_array()) return fail(lineNo, "\"profile\" must be a list of stored settings");
        replay.header.profile = h["profile"];
      }
      continue;
    }
    if (line.rfind("# check ", 0) == 0) {
      int frame = 0;
      char hex[17] = {};
      // The offset 8 skips "# check ", and %16s fills at most 16 of the 17 characters. Frames
      // below 1 are refused because ReplayChecker uses 0 for "no difference".
      if (std::sscanf(line.c_str() + 8, "%d %16s", &frame, hex) != 2 || frame < 1)
        return fail(lineNo, "a check line is \"# check FRAME CHECKSUM\"");
      replay.checksums[frame] = std::strtoull(hex, nullptr, 16);
    } else if (line.rfind("# result ", 0) == 0) {
      auto j = nlohmann::ordered_json::parse(line.substr(9), nullptr, false);
      if (j.is_discarded() || !j.is_object()) return fail(lineNo, "a result line holds a JSON object");
      replay.results.push_back(std::move(j));
    } else if (line.rfind("# end ", 0) == 0) {
      // Without such a line endFrames keeps its default, and ReportReplay reads a negative count
      // as a missing end.
      replay.endFrames = std::atoi(line.c_str() + 6);
    }
  }
  std::string why;
  // A trial run on a throwaway store, so that a bad profile entry is reported while loading and
  // not once playback is being set up.
  auto probe = engine::StoredSettings::OpenInMemory();
  if (!RestoreProfile(replay.header.profile, *probe, &why)) return fail(1, why);
  return true;
}

// Must be called once per step, or the count no longer fits the recorded frames. After the first
// difference it stops comparing, since later sums would differ as a consequence and hide where it
// began.
void ReplayChecker::AfterStep(const engine::World& world) {
  ++frame_;
  if (firstDifferent_ != 0) return;
  const auto it = replay_.checksums.find(frame_);
  if (it == replay_.checksums.end()) return;
  // The checksum walks the whole object tree, so it is computed only for frames that have a
  // recorded one.
  const uint64_t now = StateChecksum(world);
  if (now != it->second) {
    firstDifferent_ = frame_;
    recorded_ = it->second;
    replayed_ = now;
  }
}

std::string ReplayChecker::DivergenceMessage() const {
  if (firstDifferent_ == 0) return {};
  return "the replay differs from the recorded game at frame " + std::to_string(firstDifferent_) +
         " (state checksum " + Hex(replayed_) + ", recorded " + Hex(recorded_) +
         "); what follows is not the recorded game";
}

// Entries are applied one by one, so a failure leaves the earlier ones in the store. The callers
// here drop the store in that case.
bool RestoreProfile(const nlohmann::json& profile, engine::StoredSettings& store, std::string* error) {
  auto fail = [&](size_t i, const std::string& why) {
    if (error) *error = "\"profile\"[" + std::to_string(i) + "]: " + why;
    return false;
  };
  if (!profile.is_array()) return fail(0, "the profile state must be a list");
  for (size_t i = 0; i < profile.size(); ++i) {
    const auto& e = profile[i];
    if (!e.is_object() || !e.contains("key") || !e["key"].is_string() || !e.contains("type") ||
        !e["type"].is_string() || !e.contains("value"))
      return fail(i, "an entry is {\"key\": TEXT, \"type\": int|float|string, \"value\": ...}");
    const std::string key = e["key"].get<std::string>();
    const std::string type = e["type"].get<std::string>();
    const auto& v = e["value"];
    // An int needs a JSON integer, so 1.0 is refused, while a float also takes 1. A type name
    // other than these three ends in the error branch.
    if (type == "int" && v.is_number_integer())
      store.SetInt(key, v.get<int>());
    else if (type == "float" && v.is_number())
      store.SetFloat(key, v.get<float>());
    else if (type == "string" && v.is_string())
      store.SetString(key, v.get<std::string>());
    else
      return fail(i, "the value of '" + key + "' does not match its type '" + type + "'");
  }
  return true;
}

// The counterpart of RestoreProfile, which must know each type name written here. Floats survive
// the way through JSON, as they are widened to double and narrowed back to the same value.
nlohmann::json ProfileState(const engine::StoredSettings& store) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& e : store.List()) {
    nlohmann::json entry = {{"key", e.key}};
    if (const int* i = std::get_if<int>(&e.value)) {
      entry["type"] = "int";
      entry["value"] = *i;
    } else if (const float* f = std::get_if<float>(&e.value)) {
      entry["type"] = "float";
      entry["value"] = *f;
    } else {
      entry["type"] = "string";
      entry["value"] = std::get<std::string>(e.value);
    }
    list.push_back(std::move(entry));
  }
  return list;
}

// These names are stored in recordings; after renaming one, ParseAdViewer would refuse the files
// that hold it.
std::string AdViewerName(engine::AdViewer viewer) {
  switch (viewer) {
    case engine::AdViewer::Person:
      return "person";
    case engine::AdViewer::Watch:
      return "watch";
    case engine::AdViewer::Skip:
      return "skip";
    case engine::AdViewer::None:
      return "none";
  }
  return "person";
}

// Searches through AdViewerName, so the names are spelled in one place. A new kind of viewer must
// be added to this list as well, or its name cannot be read back.
std::optional<engine::AdViewer> ParseAdViewer(const std::string& name) {
  for (auto v :
       {engine::AdViewer::Person, engine::AdViewer::Watch, engine::AdViewer::Skip, engine::AdViewer::None})
    if (AdViewerName(v) == name) return v;
  return std::nullopt;
}

std::unique_ptr<ReplayPlayback> ReplayPlayback::Open(const std::filesystem::path& file, std::string* error) {
  ReplayFile recorded;
  if (!LoadReplay(file, recorded, error)) return nullptr;
  return From(std::move(recorded), error);
}

// Builds the playback around its own copy of the recording. The settings are restored before the
// temporary folder is made, so a failure leaves no folder behind.
std::unique_ptr<ReplayPlayback> ReplayPlayback::From(ReplayFile recorded, std::string* error) {
  std::unique_ptr<ReplayPlayback> p(new ReplayPlayback());
  p->file_ = std::move(recorded);
  p->file_.input.Rewind();
  p->settings_ = engine::StoredSettings::OpenInMemory();
  if (!RestoreProfile(p->file_.header.profile, *p->settings_, error)) return nullptr;
  p->tempProfile_ = NewTempFolder();
  p->checker_ = std::make_unique<ReplayChecker>(p->file_);
  return p;
}

// Also runs for an object that From gave up on, whose folder path is still empty. The overload
// with ec keeps the removal from throwing.
ReplayPlayback::~ReplayPlayback() {
  std::error_code ec;
  if (!tempProfile_.empty()) std::filesystem::remove_all(tempProfile_, ec);
}

// Overwrites the world's input and the frame time with the recorded ones; false means that no
// frame is left.
bool ReplayPlayback::Next(engine::World& world, float& frameSeconds) {
  return file_.input.Next(world.Input(), frameSeconds);
}

// Call it after each step that Next allowed. Like the recorder, it counts the frame and feeds the
// referee before the state is compared.
void ReplayPlayback::AfterStep(engine::World& world) {
  ++frames_;
  referee_.AfterFrame(world);
  checker_->AfterStep(world);
}

// Reads all the asset files again for the fingerprint, so it belongs at the end of a replay, not
// in the frame loop.
ReplayOutcome ReplayPlayback::Outcome(const std::filesystem::path& assetsDir) const {
  ReplayOutcome o;
  o.results = referee_.Results();
  o.rulesNow = RulesFingerprint(assetsDir);
  o.rulesMatch = o.rulesNow == file_.header.rules;
  o.firstDifferentFrame = checker_->FirstDifferentFrame();
  o.divergence = checker_->DivergenceMessage();
  o.frames = frames_;
  return o;
}

// Plays the recorded frames back to back without a window. On failure it returns nullopt and fills
// `failure`, if given, with an exit code and a message.
std::optional<ReplayOutcome> PlayReplayHeadless(const ReplayFile& recorded,
                                                const std::filesystem::path& assetsIn, SimFailure* failure) {
  auto fail = [failure](int code, std::string message) -> std::optional<ReplayOutcome> {
    if (failure) *failure = {code, std::move(message)};
    return std::nullopt;
  };
  const std::filesystem::path assetsDir = assetsIn.empty() ? AssetsDir() : assetsIn;
  std::string error;
  std::unique_ptr<ReplayPlayback> playback = ReplayPlayback::From(recorded, &error);
  if (!playback) return fail(2, error);

  game::RegisterGameTypes();
  std::unique_ptr<engine::Services> services;  // outlives the world
  {
    engine::World world(engine::WorldConfig{assetsDir, recorded.header.seed});
    world.SetSettings(&playback->Settings());
    services =
        StartServices(world, playback->Settings(), playback->TempProfile(),
                      ParseAdViewer(recorded.header.adViewer).value_or(engine::AdViewer::Person), false);
    world.AddSystem<engine::SettingsCommitSystem>(playback->Settings());
    engine::RenderSystem::Of(world).SetEnabled(false);
    const std::string& scene = recorded.header.scene;
    if (!world.Scenes().LoadScene(scene) || !world.Scenes().GetSceneByName(scene))
      return fail(2, "scene '" + scene + "' of the recording could not be loaded (see the log above)");
    float dt = 0;
    // Steps with the recorded frame times and does not sleep, so the result does not depend on how
    // fast the machine is.
    while (playback->Next(world, dt)) {
      world.Step(dt);
      playback->AfterStep(world);
    }
  }
  services.reset();
  return playback->Outcome(assetsDir);
}

// Lets a bot play the scene and records it until the first level is decided or the game time runs
// out. In the second case the list of results is empty, which is not a failure.
std::optional<std::vector<nlohmann::ordered_json>> RecordHeadless(const SimOptions& options,
                                                                  const std::filesystem::path& file,
                                                                  SimFailure* failure) {
  using Results = std::vector<nlohmann::ordered_json>;
  auto fail = [failure](int code, std::string message) -> std::optional<Results> {
    if (failure) *failure = {code, std::move(message)};
    return std::nullopt;
  };
  std::unique_ptr<Bot> bot = MakeBot(options.bot);
  if (!bot) return fail(2, "unknown bot '" + options.bot + "'");
  if (options.scene.empty()) return fail(2, "no scene to record: name one with --scene");
  game::RegisterGameTypes();
  engine::OwnedProfile profile;  // outlives the world
  engine::StoredSettings* settings = options.settings;
  // A store given by the caller is used as it is; otherwise one is opened from the profile folder
  // and owned here until the function ends.
  if (!settings) {
    std::string error;
    if (!profile.Open(options.profileDir, &error)) return fail(1, error);
    settings = profile.settings.get();
  }
  const std::filesystem::path assetsDir = options.assetsDir.empty() ? AssetsDir() : options.assetsDir;
  // Taken before services and world exist, so the recorded settings are those the session really
  // starts from.
  const ReplayHeader header =
      RecordingHeader(options.scene, options.seed, *settings, engine::AdViewer::Watch, assetsDir);
  SessionRecorder recorder;
  std::string error;
  if (!recorder.Open(file, header, &error)) return fail(1, error);

  std::unique_ptr<engine::Services> services;  // outlives the world
  {
    engine::World world(engine::WorldConfig{assetsDir, options.seed});
    world.SetSettings(settings);
    services = StartServices(world, *settings, options.profileDir, engine::AdViewer::Watch, false);
    world.AddSystem<engine::SettingsCommitSystem>(*settings);
    engine::RenderSystem::Of(world).SetEnabled(false);
    if (!world.Scenes().LoadScene(options.scene) || !world.Scenes().GetSceneByName(options.scene))
      return fail(2, "scene '" + options.scene + "' could not be loaded (see the log above)");
    std::unique_ptr<Trace> trace;
    if (options.trace) {
      trace = std::make_unique<Trace>(*options.trace);
      trace->Attach(world);
    }
    LoopOptions loop;
    loop.maxGameSeconds = options.maxGameSeconds;
    loop.beforeFrame = [&](engine::World& w) {
      bot->BeforeFrame(w);
      // The bot has written its input by now, so it is in the recording. The options stay in fast
      // mode, where every frame lasts loop.frameSeconds, so the recorded time is the one the step
      // uses.
      recorder.BeforeStep(loop.frameSeconds, w.Input());
      return true;
    };
    loop.afterFrame = [&](engine::World& w) {
      if (trace) trace->AfterFrame();
      recorder.AfterStep(w);
      // False stops the loop, which happens in the frame that brings the first result.
      return recorder.Referee().Results().empty();
    };
    RunLoop(world, loop);
  }
  Results results = recorder.Referee().Results();
  if (!recorder.Close()) return fail(1, file.string() + ": the recording could not be written completely");
  if (!settings->Commit()) return fail(1, "the stored settings could not be written (see the log above)");
  return results;
}

// Copies the settings as they are at this moment, so call it before the game can change them. An
// empty assets folder stands for the default one.
ReplayHeader RecordingHeader(const std::string& scene, uint64_t seed, const engine::StoredSettings& settings,
                             engine::AdViewer viewer, const std::filesystem::path& assetsDir) {
  ReplayHeader header;
  header.scene = scene;
  header.seed = seed;
  header.profile = ProfileState(settings);
  header.rules = RulesFingerprint(assetsDir.empty() ? AssetsDir() : assetsDir);
  header.adViewer = AdViewerName(viewer);
  return header;
}

// Other rules only cause a warning, since the replay may still match. A differing checksum, frame
// count or result gives 1, and the checksum comes first because it names the frame where the
// courses part.
int ReportReplay(const ReplayFile& recorded, const ReplayOutcome& outcome, const std::string& file,
                 std::ostream& out, std::ostream& err, std::string_view command) {
  if (!outcome.rulesMatch)
    err << command << ": warning: " << file << " was recorded with other rules (fingerprint "
        << recorded.header.rules << ", this build " << outcome.rulesNow
        << "); the replay may not follow the recorded game\n";
  for (const auto& r : outcome.results) out << r.dump() << "\n";
  if (!outcome.divergence.empty()) {
    err << command << ": " << outcome.divergence << "\n";
    return 1;
  }
  if (recorded.endFrames < 0)
    err << command << ": warning: " << file << " has no end line: the recording was cut short; its "
        << outcome.frames << " frames were replayed\n";
  // Count and results are compared only when there is an end line, as a recording cut short may
  // lack its last lines. With an end line of 600 and 598 frames replayed, the exit code is 1.
  if (recorded.endFrames >= 0 && outcome.frames != recorded.endFrames) {
    err << command << ": " << file << " holds " << outcome.frames << " frames, its end line says "
        << recorded.endFrames << "\n";
    return 1;
  }
  if (recorded.endFrames >= 0 && outcome.results != recorded.results) {
    err << command << ": the replay reached other results than the recorded game\n";
    return 1;
  }
  return 0;
}

int ReportReplay(const ReplayPlayback& playback, const std::string& file, std::ostream& out,
                 std::ostream& err) {
  return ReportReplay(playback.File(), playback.Outcome(AssetsDir()), file, out, err, "play");
}

// An unreadable recording gives exit 2, a failed playback the code set by PlayReplayHeadless, and
// otherwise the report decides.
int RunSimReplay(const std::string& file, std::ostream& out, std::ostream& err) {
  ReplayFile replay;
  std::string error;
  if (!LoadReplay(file, replay, &error)) {
    err << "sim: " << error << "\n";
    return 2;
  }
  SimFailure failure{1, ""};
  const auto outcome = PlayReplayHeadless(replay, {}, &failure);
  if (!outcome) {
    err << "sim: " << failure.message << "\n";
    return failure.exitCode;
  }
  return ReportReplay(replay, *outcome, file, out, err, "sim");
}

}  // namespace app
