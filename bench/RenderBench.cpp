// Frames per second and draw calls per frame of the window's OpenGL renderer: a crowd of unit-like
// capsules on a floor, with shadows, and an interface on top. Needs a display; run it under a virtual
// X server:  xvfb-run -a -s "-screen 0 1280x1400x24" build/release/bench/bench_renderbench
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#if defined(MC_HAS_WINDOW)
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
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
  std::string why;
  if (!DisplayAvailable(why)) {
    std::printf(
        "RenderBench skipped: no display (%s). Run it under xvfb-run -a -s \"-screen 0 1280x1400x24\".\n",
        why.c_str());
    return 0;
  }
  game::RegisterGameTypes();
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
