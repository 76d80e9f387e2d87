#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/AssetValidator.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Type.h"
#include "engine/testing/TestWorld.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

class Spawner : public Behaviour {
 public:
  AssetRef<Template> look;
  template <class F>
  static void Describe(F& f) {
    f.Field("look", &Spawner::look);
  }
};

Json SceneNaming(const std::string& look) {
  return Json::parse(R"({"objects": [{"name": "s", "components": [{"type": "Spawner", "look": ")" + look +
                     R"("}]}]})");
}

class TemplateOnUse : public testing::Test {
 protected:
  void SetUp() override {
    TypeRegistry::Get().Register<Spawner>("Spawner");
    dir.Write("project.json", R"({"scenes": []})");
    dir.Write("templates/Look.json", R"({"name": "Look", "children": [{"name": "Hat"}]})");
    dir.Write("templates/Broken.json", R"({"name": "Broken", "children": [)");
    tw = std::make_unique<TestWorld>(WorldConfig{dir.path(), 1});
  }
  Spawner* Load(const std::string& look, std::vector<DataError>& errors) {
    if (!tw->LoadSceneJson(SceneNaming(look), "S", LoadSceneMode::Single, &errors)) return nullptr;
    GameObject* s = (*tw)->Find("s");
    return s ? s->GetComponent<Spawner>() : nullptr;
  }
  test_support::TempDir dir;
  std::unique_ptr<TestWorld> tw;
};

// A template named in a field is read only when the field is first used, and then once.
TEST_F(TemplateOnUse, IsReadWhenFirstUsed) {
  std::vector<DataError> errors;
  Spawner* spawner = Load("Look", errors);
  ASSERT_NE(spawner, nullptr);
  EXPECT_TRUE(errors.empty());
  Assets& assets = (*tw)->GetAssets();
  EXPECT_EQ(assets.Loaded<Template>("Look"), nullptr) << "read before it was used";
  const Template* look = spawner->look.Get();
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->name, "Look");
  EXPECT_EQ(assets.Loaded<Template>("Look").get(), look);
  EXPECT_EQ(look->Root()["children"][0]["name"], "Hat");
  GameObject* made = (*tw)->Instantiate(*look, Vec3{0, 0, 0}, Quat(1, 0, 0, 0), nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made->GetTransform().Find("Hat"), nullptr);
}

// A name without a file is an error where it is named, as when templates are read at once; a file
// that cannot be read is logged with its problem on first use and the reference reads as empty.
TEST_F(TemplateOnUse, AMissingFileFailsTheLoadAndABrokenOneIsLoggedOnUse) {
  std::vector<DataError> errors;
  LogCapture log;
  EXPECT_EQ(Load("Nowhere", errors), nullptr);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().message.find("cannot load templates asset \"Nowhere\""), std::string::npos)
      << errors.back().message;
  EXPECT_EQ(errors.back().path, "$.objects[0].components[0].look");

  errors.clear();
  Spawner* spawner = Load("Broken", errors);
  ASSERT_NE(spawner, nullptr);
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(spawner->look);
  EXPECT_TRUE(log.Contains("Broken.json: $: not valid JSON"));
  EXPECT_EQ(spawner->look.Get(), nullptr);
  EXPECT_EQ(log.Count("Broken.json: $: not valid JSON"), 1) << "reported once";
}

// The validator reads named templates at once: the scene that names a broken one is reported.
TEST_F(TemplateOnUse, TheValidatorReportsABrokenTemplateAtTheSceneThatNamesIt) {
  dir.Write("scenes/Names.json", SceneNaming("Broken").dump());
  const auto errors = AssetValidator::ValidateFiles(dir.path(), {dir.path() / "scenes/Names.json"});
  bool atScene = false;
  for (const auto& e : errors)
    atScene = atScene || (e.file.find("Names.json") != std::string::npos &&
                          e.message.find("templates asset \"Broken\"") != std::string::npos);
  EXPECT_TRUE(atScene);
}

}  // namespace
