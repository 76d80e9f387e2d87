// `mergecrowd play --bench` in a virtual X server: one JSON object with the frame figures, and the
// rendering chosen by the driver unless the profile's stored settings say otherwise.

#if defined(MC_HAS_WINDOW)

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

const char* const kXvfb = "xvfb-run -a -s \"-screen 0 1280x1400x24\"";

int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PlayBench, PrintsTheFrameFiguresOfTheStressSceneWithTheChosenRendering) {
  if (RunShell("command -v xvfb-run > /dev/null 2>&1") != 0 ||
      RunShell(std::string(kXvfb) + " true > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "no X server can be started here (scripts/install-deps.sh installs xvfb)";
  // Software GL everywhere: the automatic choice is then known (no multisampling, a 1024 shadow map).
  struct Case {
    const char* prefs;  // stored before the run
    int samples, shadowMap;
    double renderScale;
  };
  const Case cases[] = {
      {"", 0, 1024, 1.0},
      {"RenderShadowMapSize 512 --int", 0, 512, 1.0},
      {"RenderMultisamples 2 --int", 2, 1024, 1.0},
      {"RenderScale 0.5 --float", 0, 1024, 0.5},
  };
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string env = "ASAN_OPTIONS='" + std::string(asan ? asan : "") +
                          ":detect_leaks=0' SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 ";
  for (const Case& c : cases) {
    test_support::TempDir dir;
    const std::string profile = (dir.path() / "profile").string();
    const auto out = dir.path() / "bench.json", log = dir.path() / "play.log";
    if (*c.prefs) {
      ASSERT_EQ(RunShell("'" + std::string(MC_BINARY) + "' prefs --profile '" + profile + "' set " + c.prefs +
                         " > /dev/null"),
                0);
    }
    const std::string command = env + kXvfb + " '" + MC_BINARY +
                                "' play --scene Stress --bench 0.5 --profile '" + profile + "' > '" +
                                out.string() + "' 2> '" + log.string() + "'";
    ASSERT_EQ(RunShell(command), 0) << command << "\n" << ReadFile(log);
    const auto j = nlohmann::json::parse(ReadFile(out), nullptr, false);
    ASSERT_TRUE(j.is_object()) << ReadFile(out);
    EXPECT_EQ(j.value("scene", ""), "Stress");
    ASSERT_GE(j.value("frames", 0), 1);
    if (j.value("frames", 0) >= 3) {  // the first frame is start-up, not a frame time
      EXPECT_GT(j.value("fps", 0.0), 0.0);
      EXPECT_GE(j.value("frame_ms_p99", -1.0), 0.95 * 1000.0 / j.value("fps", 1.0)) << "p99 below the median";
    }
    // the loading frame comes first, the scene's first frame after it
    EXPECT_GT(j.value("first_frame_ms", 0.0), 0.0);
    EXPECT_LE(j.value("first_frame_ms", 0.0), j.value("first_scene_frame_ms", 0.0));
    // the scene's first frame on its own is a part of the time up to it
    EXPECT_GT(j.value("first_scene_frame_cost_ms", 0.0), 0.0);
    EXPECT_LE(j.value("first_scene_frame_cost_ms", 0.0), j.value("first_scene_frame_ms", 0.0));
    if (j.value("frames", 0) >= 3) {
      EXPECT_GT(j.value("frame_ms", 0.0), 0.0);
    }
    EXPECT_EQ(j.value("width", 0), 720);
    EXPECT_EQ(j.value("height", 0), 1280);
    EXPECT_EQ(j.value("multisamples", -1), c.samples) << c.prefs;
    EXPECT_EQ(j.value("shadow_map", -1), c.shadowMap) << c.prefs;
    EXPECT_DOUBLE_EQ(j.value("render_scale", -1.0), c.renderScale) << c.prefs;
    // 200 units of five looks: many batches, but at least a unit's worth of triangles per unit
    EXPECT_GT(j.value("draw_calls", 0), 0);
    // plain colours travel with the instances and the interface binds several textures per draw: the
    // crowd, the level and the screens cost a handful of draw calls (about 20, some more once effects
    // play; one batch per part and colour would be near 90)
    EXPECT_LE(j.value("draw_calls", 100), 28);
    EXPECT_LE(j.value("mesh_draw_calls", 100), 12);
    // the crowd is drawn: far units in their coarser versions and units under opaque panels left out,
    // a few hundred triangles per unit still (~97,000 in all on a quick machine, more while the first
    // frames are slow)
    EXPECT_GT(j.value("triangles", 0), 200 * 250);
    // depth needs no material: one shadow draw per shape at most, whatever the colours
    EXPECT_GT(j.value("shadow_draw_calls", 0), 0);
    EXPECT_LE(j.value("shadow_draw_calls", 100), 7);
  }
}

}  // namespace

#endif
