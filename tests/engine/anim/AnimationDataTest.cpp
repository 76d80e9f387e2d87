#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/AssetValidator.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

TEST(AnimationDataTest, BadClipAndControllerFilesNameFileAndPath) {
  struct Case {
    const char* file;
    const char* json;
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {"clips/bad_property.json", R"({"curves": [{"path": "Body", "property": "colour", "keys": [[0, 1]]}]})",
       "$.curves[0].property", "unknown property \"colour\""},
      {"clips/bad_key.json", R"({"curves": [{"property": "position", "keys": [[0, 0,0,0], [1, 0,1]]}]})",
       "$.curves[0].keys[1]", "[time, x, y, z], found a list of 3"},
      {"clips/bad_order.json", R"({"curves": [{"property": "opacity", "keys": [[0.5, 1], [0.2, 0]]}]})",
       "$.curves[0].keys[1][0]", "before the previous key"},
      {"clips/bad_event.json", R"({"length": 1, "events": [{"time": 2, "name": "Hit"}]})", "$.events[0].time",
       "after the clip's length"},
      {"clips/bad_key_name.json", R"({"lenght": 1})", "$.lenght", "unknown key"},
      {"controllers/bad_to.json",
       R"({"states": {"Idle": {"clip": "ok"}}, "transitions": [{"trigger": "ToRun", "to": "Runn"}]})",
       "$.transitions[0].to", "unknown state \"Runn\""},
      {"controllers/bad_from.json",
       R"({"states": {"Idle": {}}, "transitions": [{"trigger": "T", "to": "Idle", "from": ["Idle", "Jump"]}]})",
       "$.transitions[0].from[1]", "unknown state \"Jump\""},
      {"controllers/bad_next.json", R"({"states": {"Idle": {"clip": "ok", "next": "Gone"}}})",
       "$.states.Idle.next", "unknown state \"Gone\""},
      {"controllers/bad_clip.json", R"({"states": {"Idle": {"clip": "missing"}}})", "$.states.Idle.clip",
       "clips asset \"missing\""},
      {"controllers/bad_param.json", R"({"states": {"Run": {"clip": "ok", "speedParameter": "SpeedK"}}})",
       "$.states.Run.speedParameter", "unknown float parameter \"SpeedK\""},
      {"controllers/no_clip.json", R"({"states": {"Idle": {"speed": 1}}})", "$.states.Idle",
       "needs a \"clip\" or \"clips\""},
      {"controllers/bad_default.json", R"({"defaultState": "Nope", "states": {"Idle": {}}})",
       "$.defaultState", "unknown state \"Nope\""},
  };
  test_support::TempDir dir;
  dir.Write("project.json", "{}");
  dir.Write("clips/ok.json", R"({"length": 1})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto file = dir.Write(c.file, c.json);
    const auto errors = AssetValidator::ValidateFiles(dir.path(), {file});
    ASSERT_FALSE(errors.empty());
    bool found = false;
    for (const auto& e : errors)
      found = found ||
              (e.file == file.string() && e.path == c.path && e.message.find(c.message) != std::string::npos);
    EXPECT_TRUE(found) << "first error: " << errors[0].ToString();
  }
  EXPECT_TRUE(AssetValidator::ValidateFiles(dir.path(), {dir.path() / "clips/ok.json"}).empty());
}

}  // namespace
