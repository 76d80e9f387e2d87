/*
 * Tests animation data from two sides. The first test writes broken clip and controller files into
 * a temporary asset folder and requires AssetValidator to give the file, the place inside the JSON
 * and the reason. The second loads a clip from JSON held in memory and checks that AnimationClip's
 * shared rotation samples equal, bit for bit, the conversion of the plain samples.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/scene/AssetValidator.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

TEST(AnimationDataTest, BadClipAndControllerFilesNameFileAndPath) {
  struct Case {
    const char* file;
    const char* json;
    // The place in the document, with $ as its root and indexes from 0. In bad_order.json,
    // $.curves[0].keys[1][0] is the time of the second key, 0.2, which comes after 0.5.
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
  // Written before the cases, because several controllers refer to the clip "ok" and would
  // otherwise report a missing clip as well.
  dir.Write("project.json", "{}");
  dir.Write("clips/ok.json", R"({"length": 1})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto file = dir.Write(c.file, c.json);
    const auto errors = AssetValidator::ValidateFiles(dir.path(), {file});
    ASSERT_FALSE(errors.empty());
    // Searches all errors rather than the first, since a file may break more than one rule. In
    // bad_from.json the state Idle also has no clip, which no_clip.json shows to be an error of
    // its own.
    bool found = false;
    for (const auto& e : errors)
      found = found ||
              (e.file == file.string() && e.path == c.path && e.message.find(c.message) != std::string::npos);
    EXPECT_TRUE(found) << "first error: " << errors[0].ToString();
  }
  // The counterpart to the cases: a good clip gives no errors, even with the broken files lying in
  // the same folder.
  EXPECT_TRUE(AssetValidator::ValidateFiles(dir.path(), {dir.path() / "clips/ok.json"}).empty());
}

}  // namespace

namespace {

// A rotation sampled through the shared cache is exactly the conversion of the values sampled at that
// time, also where a part holds still (a flat stretch, a constant curve), where the angles return to
// an earlier value, and at -0 next to 0.
TEST(AnimationDataTest, SharedRotationSamplesAreTheConversionOfTheValues) {
  // Curve A holds still for the first second, turns away and comes back to its first angles, and
  // ends on -0 where it began on 0. Curve B never moves but is marked smooth, so it covers the
  // other way of sampling.
  const Json doc = Json::parse(R"({"length": 4, "curves": [
      {"path": "A", "property": "rotation", "keys": [[0, 0,0,0], [1, 0,0,0], [2, 90,-30,10], [3, 0,0,0], [4, -0.0,0,0]]},
      {"path": "B", "property": "rotation", "smooth": true, "keys": [[0, 15,25,-35], [2, 15,25,-35], [4, 15,25,-35]]}]})");
  std::vector<DataError> errors;
  ReadContext ctx("clips/turns.json", errors);
  const auto clip = AnimationClip::Load("turns", doc, ctx);
  ASSERT_TRUE(errors.empty());
  ASSERT_EQ(clip->curves.size(), 2u);
  // The times repeat, as with 0.5, and jump back, as from 1.5 to 0.25. This catches a hint that
  // only works forwards and a stored sample handed out for the wrong time.
  const float times[] = {0.0f, 0.25f, 0.5f, 0.5f, 1.0f,  1.5f, 0.25f, 2.0f,
                         2.5f, 3.0f,  3.5f, 4.0f, 3.75f, 0.0f, 4.0f};
  for (const AnimationClip::Curve& curve : clip->curves) {
    // Each way of sampling has its own hint, which carries over from one time to the next but
    // starts again at 0 for each curve.
    int hint = 0, sampleHint = 0;
    for (const float t : times) {
      // Sample gets room for four floats; a rotation uses the first three as its angles.
      float v[4] = {0, 0, 0, 0};
      curve.Sample(t, v, sampleHint);
      const Quat want = glm::normalize(math::EulerToQuat(Vec3(v[0], v[1], v[2])));
      const Quat got = curve.SampleShared(t, hint).rotation;
      // Compares bytes because == treats -0 and 0 as equal and would hide a sample taken from the
      // wrong one of the two.
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << curve.path << " at " << t;
    }
  }
}

}  // namespace
