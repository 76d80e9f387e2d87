#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/JsonPrefetch.h"
#include "engine/testing/TestWorld.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

class JsonPrefetchTest : public testing::Test {
 protected:
  void SetUp() override {
    dir.Write("project.json", R"({"scenes": ["S"]})");
    // S instances Outer, which instances Inner; Broken does not parse, Missing has no file
    dir.Write("scenes/S.json", R"({"objects": [{"template": "Outer", "name": "outer"},
                                              {"template": "Broken"}, {"template": "Missing"}]})");
    dir.Write("templates/Outer.json", R"({"name": "Outer", "children": [{"template": "Inner"}]})");
    dir.Write("templates/Inner.json", R"({"name": "inner"})");
    dir.Write("templates/Broken.json", R"({"name": )");
  }
  std::string Key(const char* folder, const char* name) const {
    return Assets::PathIn(dir.path(), folder, name).string();
  }
  // How a scene load gets the prefetched documents: all at once before it, or each when the loader asks
  // for it (with workers, or with none, when the loader reads every file itself as it asks for it).
  enum class Given { kNone, kHanded, kServed, kServedUnread };
  // The lines a scene load logs, with or without a prefetch before it.
  std::vector<std::string> LoadLogs(Given given) {
    TestWorld tw(WorldConfig{dir.path(), 1});
    // with no folder the prefetch reads nothing
    JsonPrefetch prefetch(given == Given::kNone ? std::filesystem::path() : dir.path(), "S", {},
                          given == Given::kServedUnread ? 0 : 3);
    if (given == Given::kHanded) {
      EXPECT_EQ(prefetch.HandTo(tw->GetAssets()), 3u);
    } else if (given != Given::kNone) {
      prefetch.ServeTo(tw->GetAssets());
    }
    LogCapture log;
    EXPECT_FALSE(tw.LoadScene("S"));
    std::vector<std::string> lines;
    for (const auto& l : log.Lines()) lines.push_back(l.text);
    return lines;
  }
  test_support::TempDir dir;
};

// The scene's file and the templates it names, all the way down, are parsed ahead; a bad or missing
// file is left to the loader.
TEST_F(JsonPrefetchTest, HandsOverTheCleanDocumentsOfTheSceneAndItsTemplates) {
  Assets assets(dir.path());
  JsonPrefetch prefetch(dir.path(), "S");
  EXPECT_EQ(prefetch.HandTo(assets), 3u);
  for (const char* name : {"Outer", "Inner"})
    EXPECT_NE(assets.ParsedJson(Key("templates", name)), nullptr) << name;
  EXPECT_NE(assets.ParsedJson(Key("scenes", "S")), nullptr);
  EXPECT_EQ(assets.ParsedJson(Key("templates", "Broken")), nullptr);
  EXPECT_EQ(assets.ParsedJson(Key("templates", "Missing")), nullptr);
}

// The loader reports the bad and the missing template exactly as it does without a prefetch, however it
// is given the documents.
TEST_F(JsonPrefetchTest, ErrorsAreReportedAsWithoutIt) {
  const std::vector<std::string> plain = LoadLogs(Given::kNone);
  ASSERT_FALSE(plain.empty());
  for (Given given : {Given::kHanded, Given::kServed, Given::kServedUnread})
    EXPECT_EQ(LoadLogs(given), plain) << static_cast<int>(given);
}

// The loader builds from the handed documents (the files are not read again), and a document parsed
// already is kept.
TEST_F(JsonPrefetchTest, TheLoaderUsesTheHandedDocuments) {
  dir.Write("scenes/S.json", R"({"objects": [{"template": "Outer", "name": "outer"}]})");
  TestWorld tw(WorldConfig{dir.path(), 1});
  std::vector<DataError> errors;
  const Json* before = tw->GetAssets().LoadJson(Key("templates", "Inner"), errors);
  JsonPrefetch prefetch(dir.path(), "S");
  EXPECT_EQ(prefetch.HandTo(tw->GetAssets()), 2u);
  EXPECT_EQ(tw->GetAssets().ParsedJson(Key("templates", "Inner")).get(), before);
  dir.Write("templates/Outer.json", R"({"name": "Changed"})");
  ASSERT_TRUE(tw.LoadScene("S"));
  EXPECT_NE(tw->Find("outer"), nullptr);
  EXPECT_NE(tw->Find("inner"), nullptr);
}

// A served document is taken when the loader asks for it, also once the prefetch has ended (the
// changed file on the disk is not read again); asked for at once, a long file comes out whole whichever
// thread reads it (the loader, or a worker it waits for).
TEST_F(JsonPrefetchTest, TheLoaderTakesTheServedDocuments) {
  std::string big = R"({"name": "inner", "comment": [0)";
  for (int i = 1; i < 200000; ++i) big += "," + std::to_string(i);
  dir.Write("templates/Inner.json", big + "]}");
  dir.Write("scenes/S.json", R"({"objects": [{"template": "Outer", "name": "outer"}]})");
  TestWorld tw(WorldConfig{dir.path(), 1});
  {
    JsonPrefetch prefetch(dir.path(), "S");
    prefetch.ServeTo(tw->GetAssets());
  }
  dir.Write("templates/Outer.json", R"({"name": "Changed"})");
  ASSERT_TRUE(tw.LoadScene("S"));
  EXPECT_NE(tw->Find("outer"), nullptr);
  EXPECT_NE(tw->Find("inner"), nullptr);

  TestWorld again(WorldConfig{dir.path(), 1});
  dir.Write("templates/Outer.json", R"({"name": "Outer", "children": [{"template": "Inner"}]})");
  JsonPrefetch prefetch(dir.path(), "S");
  prefetch.ServeTo(again->GetAssets());
  ASSERT_TRUE(again.LoadScene("S"));
  EXPECT_NE(again->Find("inner"), nullptr);
  const auto inner = again->GetAssets().ParsedJson(Key("templates", "Inner"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ((*inner)["comment"].size(), 200000u);
}

// Files named by their bare name in a field are read ahead too: templates, controllers and the clips a
// controller lists; a list of template names and an object's name are not followed; the caller may
// name more files.
TEST_F(JsonPrefetchTest, FollowsNamesOfTemplatesControllersAndClips) {
  dir.Write("scenes/N.json", R"({"objects": [{"name": "Named", "components": [
      {"type": "Spawner", "effect": "Fx", "controller": "Walk", "looks": ["Look0", "Look1"], "note": "Nothing"}]}]})");
  dir.Write("templates/Fx.json", R"({"name": "fx", "components": [{"type": "Burst", "next": "Fx2"}]})");
  dir.Write("templates/Fx2.json", R"({"name": "fx2"})");
  dir.Write("templates/Named.json", R"({"name": "named"})");
  for (const char* look : {"Look0", "Look1"}) dir.Write(std::string("templates/") + look + ".json", "{}");
  dir.Write("controllers/Walk.json",
            R"({"states": {"A": {"clip": "step"}, "B": {"clips": ["hop", "gone"]}}})");
  dir.Write("clips/step.json", "{}");
  dir.Write("clips/hop.json", "{}");
  dir.Write("economy/Table.json", "{}");
  Assets assets(dir.path());
  JsonPrefetch prefetch(dir.path(), "N", {{"economy", "Table"}});
  EXPECT_EQ(prefetch.HandTo(assets), 7u);
  const std::pair<const char*, const char*> read[] = {
      {"scenes", "N"},   {"templates", "Fx"}, {"templates", "Fx2"}, {"controllers", "Walk"},
      {"clips", "step"}, {"clips", "hop"},    {"economy", "Table"}};
  for (const auto& [folder, name] : read) EXPECT_NE(assets.ParsedJson(Key(folder, name)), nullptr) << name;
  for (const char* name : {"Look0", "Look1", "Named"})
    EXPECT_EQ(assets.ParsedJson(Key("templates", name)), nullptr) << name;
}

// A scene name that would reach outside the scenes folder is not read.
TEST_F(JsonPrefetchTest, ReadsNothingForANameOutsideTheScenesFolder) {
  dir.Write("Outside.json", R"({"objects": []})");
  Assets assets(dir.path());
  for (const char* name : {"../Outside", "", ".."}) {
    JsonPrefetch prefetch(dir.path(), name);
    EXPECT_EQ(prefetch.HandTo(assets), 0u) << name;
  }
}

}  // namespace
