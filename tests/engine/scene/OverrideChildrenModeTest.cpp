// An override's children go beside the template's own ("add") or in their place ("replace").
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/testing/TestWorld.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

TEST(OverrideChildrenModeTest, AddKeepsTheTemplatesChildrenReplaceDropsThem) {
  struct Case {
    const char* mode;  // empty: not given
    std::vector<std::string> names;
  };
  // Leaving the mode out and giving "add" expect the same list, so adding is the default. The
  // order matters too: the template's T0 and T1 come first and the override's New after them.
  const Case cases[] = {{"", {"T0", "T1", "New"}}, {"add", {"T0", "T1", "New"}}, {"replace", {"New"}}};
  for (const Case& c : cases) {
    test_support::TempDir dir;
    dir.Write("project.json", R"({"scenes": ["S"]})");
    dir.Write(
        "templates/Zone.json",
        R"({"name": "Zone", "children": [{"name": "Enemies", "children": [{"name": "T0"}, {"name": "T1"}]}]})");
    // The key is spliced in with its own trailing comma, as "children" follows it: "replace" gives
    // "childrenMode": "replace", and the empty mode gives nothing, so the JSON stays valid both
    // ways.
    const std::string mode = *c.mode ? std::string(R"("childrenMode": ")") + c.mode + "\", " : "";
    dir.Write("scenes/S.json", R"({"objects": [{"template": "Zone", "overrides": [{"path": "Enemies", )" +
                                   mode + R"("children": [{"name": "New"}]}]}]})");
    TestWorld tw(WorldConfig{dir.path(), 1});
    ASSERT_TRUE(tw.LoadScene("S")) << c.mode;
    tw.Frames(1);
    GameObject* enemies = tw.world().Find("Enemies");
    ASSERT_NE(enemies, nullptr);
    std::vector<std::string> names;
    for (const Transform* child : enemies->GetTransform().Children())
      names.push_back(child->GetGameObject().Name());
    EXPECT_EQ(names, c.names) << c.mode;
    // The search covers the world, not just Enemies, so a replaced child that lived on under
    // another parent would fail here.
    EXPECT_EQ(tw.world().Find("T0") != nullptr, std::string(c.mode) != "replace") << c.mode;
  }
}

TEST(OverrideChildrenModeTest, AnUnknownModeIsAnErrorNamingItsPath) {
  test_support::TempDir dir;
  dir.Write("project.json", R"({"scenes": ["S"]})");
  dir.Write("templates/Zone.json", R"({"name": "Zone", "children": [{"name": "Enemies"}]})");
  dir.Write(
      "scenes/S.json",
      R"({"objects": [{"template": "Zone", "overrides": [{"path": "Enemies", "childrenMode": "swap"}]}]})");
  std::vector<std::string> errors;
  // The sink holds a reference to the local errors, so it must be taken off before that vector
  // goes.
  Log::SetSink([&](LogLevel level, std::string_view line) {
    if (level == LogLevel::Error) errors.emplace_back(line);
  });
  TestWorld tw(WorldConfig{dir.path(), 1});
  tw.LoadScene("S");
  // Reset before the assertions, because a failing ASSERT returns at once and would leave the sink
  // pointing at a dead vector.
  Log::SetSink(nullptr);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("childrenMode"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("\"add\" or \"replace\""), std::string::npos) << errors[0];
}

}  // namespace
