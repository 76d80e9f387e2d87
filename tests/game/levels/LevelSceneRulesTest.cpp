#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/AssetValidator.h"
#include "game/GameTypes.h"
#include "support/TempDir.h"

namespace {

// A level that loads but that nobody can finish is refused by the validator; other scenes are not judged.
TEST(LevelSceneRulesTest, ValidatorRefusesLevelsThatCannotBeFinished) {
  game::RegisterGameTypes();
  struct Case {
    const char* components;
    const char* message;  // empty: valid
  } cases[] = {
      {R"({"type": "GameController"}, {"type": "CharacterManager"})", "needs a Castle"},
      {R"({"type": "GameController"}, {"type": "CharacterManager"}, {"type": "Castle"})", ""},
      {R"({"type": "GameController"})", ""},  // not a crowd level (the slingshot mode)
      {R"({"type": "CharacterManager", "enemiesCount": 1000}, {"type": "Castle"})", ""},
      {R"({"type": "CharacterManager", "enemiesCount": 2147483647}, {"type": "Castle"})",
       "CharacterManager.enemiesCount: at most 1000 castle enemies, not 2147483647"},
  };
  test_support::TempDir dir;
  dir.Write("project.json", "{}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.components);
    // the castle sits on a child: the rules look through the whole tree
    const auto file =
        dir.Write("scenes/Level.json", std::string(R"({"objects": [{"name": "level", "children": [)") +
                                           R"({"name": "parts", "active": false, "components": [)" +
                                           c.components + "]}]}]}");
    const auto errors = engine::AssetValidator::ValidateFiles(dir.path(), {file});
    if (!*c.message) {
      EXPECT_TRUE(errors.empty()) << errors[0].ToString();
      continue;
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, file.string());
    EXPECT_EQ(errors[0].path, "$");
    EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
  }
}

// The level list of the level sequencing must name levels the game can load: an empty list, an unknown
// scene or the start-up scene would leave a campaign with no level to play.
TEST(LevelSceneRulesTest, ValidatorRefusesLevelListsWithoutPlayableLevels) {
  game::RegisterGameTypes();
  struct Case {
    const char* names;
    const char* message;  // empty: valid
  } cases[] = {
      {R"(["Level", "Other"])", ""},  // one in the build list, one only a file
      {R"([])", "the level list (SceneCustomManager.sceneNames) is empty"},
      {R"(["Level", "Nope"])", "sceneNames[1] \"Nope\": no such scene"},
      {R"(["../scenes/Level"])", "sceneNames[0] \"../scenes/Level\": no such scene"},
      {R"(["Start", "Level"])", "sceneNames[0] \"Start\": the start-up scene is not a level"},
  };
  test_support::TempDir dir;
  dir.Write("project.json", R"({"scenes": ["Start", "Level"]})");
  dir.Write("scenes/Start.json", R"({"objects": []})");
  dir.Write("scenes/Level.json", R"({"objects": []})");
  dir.Write("scenes/Other.json", R"({"objects": []})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    const auto file = dir.Write(
        "scenes/Loader.json",
        std::string(R"({"objects": [{"name": "loader", "children": [{"name": "seq", )") +
            R"("components": [{"type": "SceneCustomManager", "sceneNames": )" + c.names + "}]}]}]}");
    const auto errors = engine::AssetValidator::ValidateFiles(dir.path(), {file});
    if (!*c.message) {
      EXPECT_TRUE(errors.empty()) << errors[0].ToString();
      continue;
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, file.string());
    EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
  }
}

}  // namespace
