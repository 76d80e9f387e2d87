/*
 * Writes a small project to a temporary directory and takes it down two paths: validation, which
 * reads the files and reports errors, and loading, which turns a scene into live components. The
 * fixture mixes sound assets with broken ones, so the validation test can check both that the
 * faults are found and that the rest passes. The loading test first overwrites the scene with one
 * that has no broken object.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/AssetValidator.h"
#include "engine/testing/TestWorld.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Matches the path exactly but the file and message by substring, so a check depends neither on
// the temporary directory nor on the full wording.
bool Has(const std::vector<DataError>& errors, const std::string& file, const std::string& path,
         const std::string& fragment) {
  for (const auto& e : errors)
    if (e.file.find(file) != std::string::npos && e.path == path &&
        e.message.find(fragment) != std::string::npos)
      return true;
  return false;
}

std::string All(const std::vector<DataError>& errors) {
  std::string s;
  for (const auto& e : errors) s += e.ToString() + "\n";
  return s;
}

class RenderAssetsTest : public testing::Test {
 protected:
  void SetUp() override {
    dir.Write("project.json", R"({"scenes": ["Field"]})");
    dir.Write("materials/Blue.json", R"({"color": "#0000ff", "lit": false, "emission": [0.1, 0, 0]})");
    dir.Write("materials/Bad.json", R"({"color": "blue", "texture": "Nope"})");
    dir.Write("meshes/Tri.json", R"({"positions": [0, 0, 0, 1, 0, 0, 0, 1, 0], "indices": [0, 1, 2]})");
    AudioClip beep;
    beep.samples = {0.5f, -0.5f};
    const auto wav = beep.ToWav16();
    // The iterator pair keeps zero bytes inside the WAV data, where a C string would end.
    dir.Write("sounds/Beep.wav", std::string(wav.begin(), wav.end()));
    // Twelve bytes of header with no chunk after them, which the validator reports as a missing
    // format chunk.
    dir.Write("sounds/Broken.wav", "RIFF....WAVE");
    dir.Write("scenes/Field.json", R"({"objects": [
      {"name": "Tile", "components": [{"type": "MeshRenderer", "mesh": "Tri", "materials": ["Blue", ""]}]},
      {"name": "Puff", "components": [{"type": "ParticleSystem", "startSize": [0.5, 1.5], "shape": "Sphere"}]},
      {"name": "Odd", "components": [{"type": "MeshRenderer", "mesh": "teapot"},
                                     {"type": "ParticleSystem", "startSpeed": [3, 1]}]}]})");
  }
  test_support::TempDir dir;
};

TEST_F(RenderAssetsTest, ValidationChecksMaterialsMeshesSoundsAndRendererFields) {
  const auto errors = AssetValidator::ValidateAll(dir.path());
  EXPECT_TRUE(Has(errors, "materials/Bad.json", "$.color", "expected a colour")) << All(errors);
  EXPECT_TRUE(Has(errors, "materials/Bad.json", "$.texture", "no sprite \"Nope\"")) << All(errors);
  EXPECT_TRUE(Has(errors, "sounds/Broken.wav", "$", "no format chunk")) << All(errors);
  // Indices count from zero: objects[2] is Odd, whose components[0] is the renderer and
  // components[1] the particle system.
  EXPECT_TRUE(Has(errors, "scenes/Field.json", "$.objects[2].components[0].mesh", "unknown mesh \"teapot\""))
      << All(errors);
  EXPECT_TRUE(Has(errors, "scenes/Field.json", "$.objects[2].components[1].startSpeed", "min <= max"))
      << All(errors);
  // The exact count shows that Blue, Tri, Beep and the empty material slot of Tile raise no error.
  EXPECT_EQ(errors.size(), 5u) << All(errors);
}

TEST_F(RenderAssetsTest, SceneDataFillsRenderersFromAssets) {
  dir.Write("scenes/Field.json", R"({"objects": [
      {"name": "Tile", "components": [{"type": "MeshRenderer", "mesh": "Tri", "materials": ["Blue", ""]}]},
      {"name": "Puff", "components": [{"type": "ParticleSystem", "startSize": [0.5, 1.5], "shape": "Sphere"}]}]})");
  TestWorld tw(WorldConfig{dir.path(), 7});
  ASSERT_TRUE(tw.LoadScene("Field"));
  auto* r = tw->Find("Tile")->GetComponent<MeshRenderer>();
  ASSERT_NE(r->GetMesh(), nullptr);
  EXPECT_EQ(r->GetMesh()->TriangleCount(), 1u);
  ASSERT_EQ(r->MaterialCount(), 2u);
  ASSERT_NE(r->GetMaterial(0), nullptr);
  // Six hex digits carry no alpha, which comes out as 1.
  EXPECT_EQ(r->GetMaterial(0)->color, (Color{0, 0, 1, 1}));
  EXPECT_FALSE(r->GetMaterial(0)->lit);
  EXPECT_EQ(r->GetMaterial(1), nullptr) << "an empty slot";
  auto* ps = tw->Find("Puff")->GetComponent<ParticleSystem>();
  EXPECT_EQ(ps->startSize.min, 0.5f);
  EXPECT_EQ(ps->startSize.max, 1.5f);
  EXPECT_EQ(ps->shape, ParticleShape::Sphere);
  EXPECT_TRUE(ps->IsPlaying()) << "plays on awake";
}

}  // namespace
