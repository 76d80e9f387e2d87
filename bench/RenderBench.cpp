// Frames per second and draw calls per frame of the window's OpenGL renderer: a crowd of unit-like
// capsules on a floor, with shadows, and an interface on top. Needs a display; run it under a virtual
// X server:  xvfb-run -a -s "-screen 0 1280x1400x24" build/release/bench/bench_renderbench
//
// Before the crowd benchmarks it measures, in one run, the shipped "Stress" scene (200 units, shadows
// and the screens) at 720x1280: the renderer's frames per second beside a bare instanced draw of the
// same units (the same batches without shadows, interface or anything else), their ratio, the draw
// calls and triangles, and the time from start to first frame of `mergecrowd play` (its loading frame,
// and the scene's first frame) against a bare SDL2 + OpenGL window (both started as processes; medians
// of three).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#if defined(MC_HAS_WINDOW)
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "app/Cli.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/window/WindowHost.h"
#include "game/GameTypes.h"

namespace {

using namespace engine;

std::shared_ptr<const Material> MakeMaterial(const char* name, Color color) {
  auto m = std::make_shared<Material>();
  m->name = name;
  m->color = color;
  return m;
}

RectTransform* Element(World& world, Transform& parent, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject* go = world.CreateObject("Element", &parent);
  auto* rt = go->AddComponent<RectTransform>();
  rt->SetAnchors(anchor, anchor);
  rt->SetAnchoredPosition(position);
  rt->SetSizeDelta(size);
  return rt;
}

// A crowd of `units` capsules in a block, in two team colours, a floor, a camera behind and above, the
// sun (casting shadows or not), and a game-like interface: a top bar with a counter and a label, a progress
// bar and two buttons.
void BuildScene(World& world, int units, bool shadows) {
  GameObject* cam = world.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->GetTransform().SetPosition({0, 24, -22});
  cam->GetTransform().SetRotation(math::EulerToQuat({42, 0, 0}));
  cam->AddComponent<Camera>();
  GameObject* sun = world.CreateObject("Sun");
  sun->GetTransform().SetRotation(math::EulerToQuat({50, 60, 0}));
  sun->AddComponent<Light>()->shadows = shadows;

  GameObject* floor = world.CreateObject("Floor");
  floor->GetTransform().SetLocalScale({4, 1, 6});
  auto* fr = floor->AddComponent<MeshRenderer>();
  fr->SetMesh("plane");
  fr->SetMaterial(MakeMaterial("Floor", {0.62f, 0.70f, 0.56f, 1}));
  fr->castShadows = false;

  const auto blue = MakeMaterial("Blue", {0.23f, 0.48f, 0.85f, 1});
  const auto red = MakeMaterial("Red", {0.85f, 0.27f, 0.23f, 1});
  GameObject* crowd = world.CreateObject("Crowd");
  const int columns = static_cast<int>(std::ceil(std::sqrt(units)));
  for (int i = 0; i < units; ++i) {
    GameObject* u = world.CreateObject("Unit", &crowd->GetTransform());
    const float x = (static_cast<float>(i % columns) - columns * 0.5f) * 0.6f;
    const float z = static_cast<float>(i / columns) * 0.6f;
    u->GetTransform().SetLocalPosition({x, 0.5f, z});
    u->GetTransform().SetLocalScale(Vec3(0.5f));
    auto* r = u->AddComponent<MeshRenderer>();
    r->SetMesh("capsule");
    r->SetMaterial(i % 3 == 0 ? red : blue);
  }

  GameObject* canvas = world.CreateObject("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  Transform& root = canvas->GetTransform();
  Element(world, root, {0.5f, 1}, {0, -70}, {680, 110})
      ->GetGameObject()
      .AddComponent<Image>()
      ->SetColor({0.12f, 0.16f, 0.27f, 0.9f});
  auto* coins = Element(world, root, {0, 1}, {150, -70}, {220, 80})->GetGameObject().AddComponent<Text>();
  coins->SetText("12 345");
  coins->SetFontSize(48);
  coins->SetColor(Color::White());
  auto* level = Element(world, root, {1, 1}, {-150, -70}, {220, 80})->GetGameObject().AddComponent<Text>();
  level->SetText("Level 7");
  level->SetFontSize(40);
  level->SetColor(Color::White());
  Element(world, root, {0.5f, 1}, {0, -150}, {560, 20})
      ->GetGameObject()
      .AddComponent<Image>()
      ->SetColor({0.1f, 0.1f, 0.1f, 0.6f});
  Element(world, root, {0.5f, 1}, {-80, -150}, {400, 20})
      ->GetGameObject()
      .AddComponent<Image>()
      ->SetColor({1.0f, 0.8f, 0.2f, 1});
  for (float x : {-170.0f, 170.0f}) {
    auto* rt = Element(world, root, {0.5f, 0}, {x, 110}, {300, 120});
    rt->GetGameObject().AddComponent<Image>()->SetColor({0.2f, 0.7f, 0.35f, 1});
    auto* label = Element(world, rt->GetTransform(), {0.5f, 0.5f}, {0, 0}, {300, 120})
                      ->GetGameObject()
                      .AddComponent<Text>();
    label->SetText(x < 0 ? "MERGE" : "FIGHT");
    label->SetFontSize(44);
    label->SetAlignment(TextAnchor::MiddleCenter);
    label->SetColor(Color::White());
  }
}

void BM_RenderCrowd(benchmark::State& state) {
  const int units = static_cast<int>(state.range(0));
  const bool shadows = state.range(1) != 0;
  World world;
  WindowHostOptions options;
  options.window.fitToDisplay = false;
  options.window.vsync = false;
  options.sound = false;
  std::string error;
  auto host = WindowHost::Open(world, options, &error);
  if (!host) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  BuildScene(world, units, shadows);
  Transform& crowd = world.Find("Crowd")->GetTransform();
  for (int i = 0; i < 3; ++i) {  // uploads and first layouts out of the way
    host->BeginFrame();
    world.Step(1.0f / 60.0f);
    host->Present();
  }
  double t = 0;
  for (auto _ : state) {
    t += 1.0 / 60.0;
    crowd.SetPosition({static_cast<float>(std::sin(t)) * 2.0f, 0, 0});  // the whole crowd moves
    host->BeginFrame();
    world.Step(1.0f / 60.0f);
    host->Present();
  }
  const gl::FrameStats& s = host->Renderer().LastStats();
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["shadow_draws"] = s.shadowDrawCalls;
  state.counters["mesh_draws"] = s.meshDrawCalls;
  state.counters["ui_draws"] = s.uiDrawCalls;
  state.counters["instances"] = s.instances;
  state.SetLabel(host->Renderer().Describe());
}
BENCHMARK(BM_RenderCrowd)
    ->ArgNames({"units", "shadows"})
    ->Args({0, 1})
    ->Args({200, 1})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double ClockMs(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

// The bare window: SDL2 + an OpenGL 3.3 core context, one cleared frame on screen; prints when.
int BareWindow() {
  SDL_SetMainReady();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720, 1280,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (!w) return 1;
  SDL_GLContext c = SDL_GL_CreateContext(w);
  if (!c) return 1;
  using ClearFn = void (*)(unsigned int);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  if (auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"))) clear(0x4000);
  SDL_GL_SwapWindow(w);
  std::printf("{\"first_frame_clock_ms\": %.3f}\n", ClockMs(Clock::now()));
  SDL_GL_DeleteContext(c);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}

// Starts a command and returns how long after its start it reported its first frame on screen and its
// first frame of the scene (ms; the same when it reports only one); -1 on failure.
struct FirstFrames {
  double any = -1, scene = -1;
  double sceneCost = -1, frame = -1;  // the scene's first frame alone; the median frame after it
};
FirstFrames TimeToFirstFrame(const std::string& command) {
  const auto start = Clock::now();
  FILE* p = popen(command.c_str(), "r");
  if (!p) return {};
  std::string text;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) text += buf;
  if (pclose(p) != 0) return {};
  const auto at = text.find('{');
  if (at == std::string::npos) return {};
  const auto j = nlohmann::json::parse(text.substr(at, text.find('\n', at) - at), nullptr, false);
  if (!j.is_object() || !j.contains("first_frame_clock_ms")) return {};
  FirstFrames f;
  f.any = j["first_frame_clock_ms"].get<double>() - ClockMs(start);
  f.scene = j.value("first_scene_frame_clock_ms", j["first_frame_clock_ms"].get<double>()) - ClockMs(start);
  f.sceneCost = j.value("first_scene_frame_cost_ms", -1.0);
  f.frame = j.value("frame_ms", -1.0);
  return f;
}

// Median frames per second of `frames` frames of the Stress scene; bare: only its mesh batches.
double StressFps(World& world, WindowHost& host, int frames, bool bare, gl::FrameStats* stats) {
  RenderSystem& render = RenderSystem::Of(world);
  std::vector<double> ms;
  RenderFrame copy;
  auto last = Clock::now();
  for (int i = 0; i < frames; ++i) {
    host.BeginFrame();
    if (bare) {
      render.SetEnabled(false);
      world.Step(1.0f / 60.0f);
      render.SetEnabled(true);
      const RenderFrame& f = render.Collect(world);
      copy.Clear();
      copy.frameNumber = f.frameNumber;
      copy.screenSize = f.screenSize;
      copy.hasCamera = f.hasCamera;
      copy.camera = f.camera;
      copy.light = f.light;
      copy.light.shadows = false;
      copy.meshBatches = f.meshBatches;
      copy.opaqueBatchCount = f.opaqueBatchCount;
      copy.instances = f.instances;
      host.Renderer().Draw(copy);
    } else {
      world.Step(1.0f / 60.0f);
    }
    host.Present();
    const auto now = Clock::now();
    if (i > 2) ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  }
  if (stats) *stats = host.Renderer().LastStats();
  const double m = Median(ms);
  return m > 0 ? 1000.0 / m : 0;
}

void StressComparison(const std::filesystem::path& self) {
  World world(WorldConfig{app::AssetsDir(), 7});
  WindowHostOptions options;
  options.window.fitToDisplay = false;
  options.sound = false;
  std::string error;
  auto host = WindowHost::Open(world, options, &error);
  if (!host || !world.Scenes().LoadScene("Stress")) {
    std::printf("RenderBench: no Stress comparison (%s)\n", error.c_str());
    return;
  }
  gl::FrameStats full{}, bare{};
  std::vector<double> game, plain;
  for (int round = 0; round < 3; ++round) {  // interleaved, so that both see the same machine
    game.push_back(StressFps(world, *host, 60, false, &full));
    plain.push_back(StressFps(world, *host, 60, true, &bare));
  }
  const std::string renderer = host->GetWindow().RendererName();
  const int samples = host->GetWindow().Multisamples(), shadowMap = host->Renderer().ShadowMapSize();
  host.reset();

  const std::filesystem::path play = self.parent_path().parent_path() / "app" / "mergecrowd";
  const std::filesystem::path profile = std::filesystem::temp_directory_path() / "mergecrowd-renderbench";
  std::vector<double> playMs, playSceneMs, sceneCostMs, frameMs, bareMs;
  for (int i = 0; i < 3; ++i) {
    // a few frames after the first, for the frame time beside the first frame's
    const FirstFrames f = TimeToFirstFrame("SDL_AUDIODRIVER=dummy '" + play.string() +
                                           "' play --scene Stress --bench 0.3 --profile '" +
                                           profile.string() + "' 2>/dev/null");
    playMs.push_back(f.any);
    playSceneMs.push_back(f.scene);
    sceneCostMs.push_back(f.sceneCost);
    frameMs.push_back(f.frame);
    bareMs.push_back(TimeToFirstFrame("'" + self.string() + "' --bare-window 2>/dev/null").any);
  }
  std::filesystem::remove_all(profile);
  nlohmann::ordered_json j;
  j["scene"] = "Stress";
  j["renderer"] = renderer;
  j["multisamples"] = samples;
  j["shadow_map"] = shadowMap;
  j["fps"] = std::round(Median(game) * 10) / 10;
  j["bare_instanced_fps"] = std::round(Median(plain) * 10) / 10;
  j["fps_ratio"] = Median(plain) > 0 ? std::round(Median(game) / Median(plain) * 100) / 100 : 0.0;
  j["draw_calls"] = full.drawCalls;
  j["bare_draw_calls"] = bare.drawCalls;
  j["triangles"] = full.triangles;
  j["play_first_frame_ms"] = std::round(Median(playMs));
  j["bare_window_first_frame_ms"] = std::round(Median(bareMs));
  const auto ratio = [&](const std::vector<double>& v) {
    return Median(bareMs) > 0 ? std::round(Median(v) / Median(bareMs) * 100) / 100 : 0.0;
  };
  j["first_frame_ratio"] = ratio(playMs);
  // the scene's first frame, after the loading frame
  j["play_first_scene_frame_ms"] = std::round(Median(playSceneMs));
  j["first_scene_frame_ratio"] = ratio(playSceneMs);
  // the scene's first frame on its own against a frame after it (the driver's shader variants are
  // built before it, while the loading frame shows)
  j["play_first_scene_frame_cost_ms"] = std::round(Median(sceneCostMs));
  j["play_frame_ms"] = std::round(Median(frameMs));
  j["first_scene_frame_cost_ratio"] =
      Median(frameMs) > 0 ? std::round(Median(sceneCostMs) / Median(frameMs) * 100) / 100 : 0.0;
  std::printf("%s\n", j.dump().c_str());
}

bool DisplayAvailable(std::string& why) {
  SDL_SetMainReady();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--bare-window") return BareWindow();
  std::string why;
  if (!DisplayAvailable(why)) {
    std::printf(
        "RenderBench skipped: no display (%s). Run it under xvfb-run -a -s \"-screen 0 1280x1400x24\".\n",
        why.c_str());
    return 0;
  }
  game::RegisterGameTypes();
  StressComparison(std::filesystem::weakly_canonical(std::filesystem::absolute(argv[0])));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#else

int main() {
  std::printf("RenderBench skipped: this build has no window (MC_BUILD_WINDOW=OFF).\n");
  return 0;
}

#endif
