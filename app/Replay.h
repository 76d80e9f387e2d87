#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Referee.h"
#include "app/SimCommand.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputReplay.h"
#include "engine/services/SimulatedAdNetwork.h"

namespace engine {
class InputState;
class StoredSettings;
class World;
}  // namespace engine

namespace app {

// Bumped whenever a rule in the code changes what a recorded input leads to.
constexpr int kRulesVersion = 1;
// Frames between two state checksums of a recording.
constexpr int kChecksumEvery = 30;

// A fingerprint of the rules a game is played with: the rules version and the contents of every file
// of the assets folder (names and bytes), as 16 hex digits.
std::string RulesFingerprint(const std::filesystem::path& assetsDir);

// A checksum of what the game is at this moment: every scene object outside the interface (name,
// active flag, world position), the level phase and the gold.
uint64_t StateChecksum(const engine::World& world);

// Watches a session of any number of levels and writes one result per decided level: the simulator's
// result keys plus `level_number`.
class SessionReferee {
 public:
  void AfterFrame(engine::World& world);
  const std::vector<nlohmann::ordered_json>& Results() const { return results_; }
  // Set to be told of every result as it is decided.
  std::ostream* echo = nullptr;

 private:
  engine::Ref<GameController> level_;  // the level being watched
  std::optional<SimResult> current_;
  std::optional<Referee> referee_;
  int levelNumber_ = 0;
  long long frames_ = 0, framesAtStart_ = 0;
  double seconds_ = 0, secondsAtStart_ = 0;
  bool decided_ = false;
  std::vector<nlohmann::ordered_json> results_;
};

// The header of a recorded game: where it started (scene, seed, the stored settings of the profile),
// the rules it was played with, who watched the ads.
struct ReplayHeader {
  std::string scene;
  uint64_t seed = 1;
  nlohmann::json profile = nlohmann::json::array();  // [{"key", "type", "value"}...]
  std::string rules;
  std::string adViewer = "person";
};

// Records a session: the engine's input recording with a richer header, a state checksum every
// kChecksumEvery frames and the results of the levels decided, all in one file.
//
//   SessionRecorder rec;  rec.Open(file, header, &error);
//   every frame: fill the input; rec.BeforeStep(dt, world.Input()); world.Step(dt); rec.AfterStep(world);
//   rec.Close();
class SessionRecorder {
 public:
  bool Open(const std::filesystem::path& file, const ReplayHeader& header, std::string* error);
  void BeforeStep(float frameSeconds, const engine::InputState& input);
  void AfterStep(engine::World& world);
  // Writes the end line and closes; true when everything was written.
  bool Close();
  const SessionReferee& Referee() const { return referee_; }
  int Frames() const { return frames_; }

 private:
  void FlushFrames();
  std::unique_ptr<std::ofstream> file_;
  std::ostringstream frames_text_;  // the recorder's lines, moved to the file after every frame
  engine::InputRecorder recorder_;
  SessionReferee referee_;
  int frames_ = 0;
  size_t resultsWritten_ = 0;
};

// A recorded game as read back.
struct ReplayFile {
  ReplayHeader header;
  engine::InputReplay input;
  std::map<int, uint64_t> checksums;  // frame (1-based, after its step) to checksum
  std::vector<nlohmann::ordered_json> results;
  int endFrames = -1;  // frames the recording says it holds; -1 when it was cut short
};
bool LoadReplay(const std::filesystem::path& file, ReplayFile& replay, std::string* error);

// Compares the replayed game against the recording, frame by frame.
class ReplayChecker {
 public:
  explicit ReplayChecker(const ReplayFile& replay) : replay_(replay) {}
  // Call after the step of every frame.
  void AfterStep(const engine::World& world);
  int FirstDifferentFrame() const { return firstDifferent_; }
  std::string DivergenceMessage() const;

 private:
  const ReplayFile& replay_;
  int frame_ = 0;
  int firstDifferent_ = 0;
  uint64_t recorded_ = 0, replayed_ = 0;
};

// Fills a store with a recorded profile state. False (with the reason) for a malformed entry.
bool RestoreProfile(const nlohmann::json& profile, engine::StoredSettings& store, std::string* error);
nlohmann::json ProfileState(const engine::StoredSettings& store);
std::string AdViewerName(engine::AdViewer viewer);
std::optional<engine::AdViewer> ParseAdViewer(const std::string& name);

struct ReplayOutcome {
  std::vector<nlohmann::ordered_json> results;
  bool rulesMatch = true;
  std::string rulesNow;
  int firstDifferentFrame = 0;  // 0: no difference found
  std::string divergence;
  long long frames = 0;
};

// Plays a recorded game into a world: the recorded scene and seed on a temporary copy of the recorded
// profile state (a store in memory, a temporary folder for the services), frame by frame.
class ReplayPlayback {
 public:
  static std::unique_ptr<ReplayPlayback> Open(const std::filesystem::path& file, std::string* error);
  static std::unique_ptr<ReplayPlayback> From(ReplayFile recorded, std::string* error);
  ~ReplayPlayback();
  const ReplayFile& File() const { return file_; }
  // The store to play with (the recorded profile state); owned by the playback.
  engine::StoredSettings& Settings() { return *settings_; }
  // The folder the services may write to; removed with the playback.
  const std::filesystem::path& TempProfile() const { return tempProfile_; }
  // Sets the input and frame time of the next frame; false once every frame was played.
  bool Next(engine::World& world, float& frameSeconds);
  void AfterStep(engine::World& world);
  ReplayOutcome Outcome(const std::filesystem::path& assetsDir) const;

 private:
  ReplayPlayback() = default;
  ReplayFile file_;
  std::unique_ptr<engine::StoredSettings> settings_;
  std::filesystem::path tempProfile_;
  std::unique_ptr<ReplayChecker> checker_;
  SessionReferee referee_;
  long long frames_ = 0;
};

// Plays a recorded game headless on a temporary copy of its profile state (never on a player's
// profile), with the assets of assetsDir (empty: the game's assets).
std::optional<ReplayOutcome> PlayReplayHeadless(const ReplayFile& replay,
                                                const std::filesystem::path& assetsDir, SimFailure* failure);

// Plays a level headless with a bot from the state of `settings` and records it into file.
// For tests and `sim --record`.
std::optional<std::vector<nlohmann::ordered_json>> RecordHeadless(const SimOptions& options,
                                                                  const std::filesystem::path& file,
                                                                  SimFailure* failure);

// The header of a recording that starts now, from the state of `settings`.
ReplayHeader RecordingHeader(const std::string& scene, uint64_t seed, const engine::StoredSettings& settings,
                             engine::AdViewer viewer = engine::AdViewer::Person,
                             const std::filesystem::path& assetsDir = {});

// Prints the results of a replay to out and, on err, what sets it apart from the recording: other rules
// (a warning), the first frame whose state differs, other results; a recording without its end line (cut
// short) is replayed as far as it goes, with a warning. 0 when it followed the recording, 1 otherwise.
int ReportReplay(const ReplayFile& recorded, const ReplayOutcome& outcome, const std::string& file,
                 std::ostream& out, std::ostream& err, std::string_view command);
int ReportReplay(const ReplayPlayback& playback, const std::string& file, std::ostream& out,
                 std::ostream& err);

// `mergecrowd sim --replay FILE`: prints the results the recorded game reached, one JSON line each.
int RunSimReplay(const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace app
