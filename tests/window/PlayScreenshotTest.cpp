// Runs `mergecrowd play --scene Demo` in a virtual X server, saves a screenshot and checks that the
// window drew what the scene puts where: the sky, an unlit lamp, a line, a shadow, the interface panel,
// a sprite and a text. Expected places come from the scene itself, projected by the engine's camera.

#if defined(MC_HAS_WINDOW)

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

using namespace engine;
using test_support::kXvfb;
using test_support::Picture;
using test_support::Rgb;
using test_support::RunShell;

constexpr int kWidth = 540;
constexpr int kHeight = 960;
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Rgb Expected(const Color& c) {
  return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
          static_cast<int>(c.b * 255 + 0.5f)};
}

::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance, const char* what) {
  if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
      std::abs(actual.b - expected.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << what << ": found " << actual << ", expected " << expected << " ± " << tolerance;
}

TEST(PlayScreenshot, DemoSceneDrawsItsColoursWhereTheSceneHasThem) {
  if (const std::string why = test_support::XServerMissing(); !why.empty()) GTEST_SKIP() << why;

  // at the full size and with the 3D view drawn at half the size and stretched over the window
  for (const char* prefs : {"", "RenderScale 0.5 --float"}) {
    SCOPED_TRACE(*prefs ? prefs : "full size");
    test_support::TempDir dir;
    const auto shot = dir.path() / "demo.png";
    const auto log = dir.path() / "play.log";
    // Under AddressSanitizer the game still stops at the first memory error, but the leak check at exit
    // is off for it: the GL driver's compiled shaders and SDL's D-Bus link stay allocated until the process
    // ends, from libraries that are unloaded before the check runs and so cannot be suppressed by name.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string sanitizer = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' ";
    const std::string command = sanitizer + "SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 " +
                                std::string(kXvfb) + " '" + MC_BINARY + "' play --scene Demo --width " +
                                std::to_string(kWidth) + " --height " + std::to_string(kHeight) +
                                " --profile '" + (dir.path() / "profile").string() + "' --screenshot '" +
                                shot.string() + "' --after 1 > '" + log.string() + "' 2>&1";
    if (*prefs) {
      ASSERT_EQ(RunShell("'" + std::string(MC_BINARY) + "' prefs --profile '" +
                         (dir.path() / "profile").string() + "' set " + prefs + " > /dev/null"),
                0);
    }
    ASSERT_EQ(RunShell(command), 0) << command << "\n" << ReadFile(log);

    Picture pic(shot);
    ASSERT_TRUE(pic.Loaded()) << shot << ": " << IMG_GetError();
    ASSERT_EQ(pic.Width(), kWidth);
    ASSERT_EQ(pic.Height(), kHeight);

    // the same scene headless, at the window's size, tells where things are
    TestWorld tw(WorldConfig{MC_TEST_ASSETS_DIR, 1});
    tw->Input().screenSize = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
    ASSERT_TRUE(tw.LoadScene("Demo"));
    tw.Frames(1);
    Camera* camera = Camera::Main(tw.world());
    ASSERT_NE(camera, nullptr);
    const auto screen = [&](const Vec3& world) { return Vec2(camera->WorldToScreenPoint(world)); };
    const auto object = [&](const char* name) {
      GameObject* go = tw->Find(name);
      EXPECT_NE(go, nullptr) << name;
      return go;
    };

    std::set<int> colours;
    for (int y = 0; y < kHeight; y += 7)
      for (int x = 0; x < kWidth; x += 7) {
        const Rgb c = pic.At(Vec2(x, y));
        colours.insert(c.r << 16 | c.g << 8 | c.b);
      }
    EXPECT_GT(colours.size(), 40u) << "the picture is (nearly) blank";

    EXPECT_TRUE(Near(pic.At({2, kHeight - 3}), Expected(camera->BackgroundColor()), 2,
                     "sky in the upper-left corner"));

    GameObject* lamp = object("Lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(Near(pic.At(screen(lamp->GetTransform().Position())),
                     Expected(lamp->GetComponent<MeshRenderer>()->GetMaterial()->color), 3, "unlit lamp"));

    GameObject* path = object("Path");
    ASSERT_NE(path, nullptr);
    const auto* line = path->GetComponent<LineRenderer>();
    const Vec3 mid = (line->GetPosition(1) + line->GetPosition(2)) * 0.5f;
    EXPECT_TRUE(Near(pic.At(screen(mid)), Expected(line->material->color), 4, "line"));

    // the pillar's shadow: the floor where the light's ray through the pillar's centre lands is darker
    // than the floor on the pillar's sunny side
    GameObject* pillar = object("Pillar");
    GameObject* sun = object("Directional Light");
    ASSERT_TRUE(pillar && sun);
    const Vec3 toward = sun->GetComponent<Light>()->Direction();
    const Vec3 centre = pillar->GetTransform().Position();
    const Vec3 shaded = centre + toward * (centre.y / -toward.y);
    const Vec3 sunny = Vec3(centre.x, 0, centre.z) - glm::normalize(Vec3(toward.x, 0, toward.z)) * 1.2f;
    const Rgb inShadow = pic.At(screen(shaded)), inSun = pic.At(screen(sunny));
    EXPECT_LT(inShadow.Luma() * 4, inSun.Luma() * 3)
        << "floor in the shadow " << inShadow << ", in the sun " << inSun;

    GameObject* panel = object("Panel");
    ASSERT_NE(panel, nullptr);
    const Rect panelRect = panel->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(panelRect.width, kWidth * 640.0f / 720.0f, 1.0f);  // the canvas scaled with the screen
    EXPECT_TRUE(Near(pic.At(panelRect.Min() + Vec2(6, 6)), Expected(panel->GetComponent<Image>()->GetColor()),
                     2, "interface panel"));

    GameObject* icon = object("Icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(Near(pic.At(icon->GetComponent<RectTransform>()->ScreenRect().Center()), Rgb{255, 210, 60},
                     12, "the star sprite's middle"));

    // the title's letters: white pixels inside its rectangle on the dark panel
    GameObject* title = object("Title");
    ASSERT_NE(title, nullptr);
    const Rect tr = title->GetComponent<RectTransform>()->ScreenRect();
    int white = 0;
    for (float y = tr.y; y < tr.YMax(); y += 1.0f)
      for (float x = tr.x; x < tr.XMax(); x += 1.0f) white += pic.At(Vec2(x, y)).Luma() > 235;
    EXPECT_GT(white, 200) << "the title text is missing";
  }
}

}  // namespace

#endif  // MC_HAS_WINDOW
