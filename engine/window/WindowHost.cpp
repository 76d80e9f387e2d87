/*
 * Sets up a window, its renderer, the interface text metrics and the sound output around an
 * existing world, then carries each frame between them. Open builds the parts in order of
 * dependence and returns null if the window or the renderer fails. After that BeginFrame fills the
 * world's input, the world steps and Present shows the result. On a software rasteriser the buffer
 * swap is postponed through swapPending_, which both Present and the renderer's callback settle by
 * way of SwapPending.
 */
#include "engine/window/WindowHost.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/platform/StoredSettings.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"
#include "engine/window/FontTextMeasurer.h"
#include "engine/window/Screenshot.h"
#include "engine/window/SoundSwitch.h"

namespace engine {

std::unique_ptr<WindowHost> WindowHost::Open(World& world, const WindowHostOptions& options,
                                             std::string* error) {
  // The constructor is private, so make_unique cannot reach it. From here an early return destroys
  // a partly built host, which is why the destructor has to cope with members that were never set.
  std::unique_ptr<WindowHost> host(new WindowHost(world));
  host->window_ = Window::Open(options.window, error);
  if (!host->window_) return nullptr;
  if (options.loadingFrame) {
    host->window_->PresentClear(options.loadingColor);
    host->loadingFrameAt_ = std::chrono::steady_clock::now();
  }
  gl::RendererOptions ro = options.renderer;
  if (ro.assetsDir.empty()) ro.assetsDir = world.Config().assetsDir;
  {
    RenderQuality asked;
    asked.shadowMapSize = ro.shadowMapSize;
    asked.renderScale = ro.renderScale;
    const RenderQuality q = asked.Resolve(host->window_->RendererName());
    // A shadow size given by the caller stays and only a negative one is replaced, while the
    // render scale is taken from the resolved quality in either case.
    if (ro.shadowMapSize < 0) ro.shadowMapSize = q.shadowMapSize;
    ro.renderScale = q.renderScale;
    ro.freshStreams = !q.software;
    ro.indexedUiTextures = q.software;
    host->deferSwaps_ = q.software;
    RenderSystem::Of(world).SetLodScale(q.lodScale);
  }
  std::unique_ptr<gl::GlRenderer> renderer = gl::GlRenderer::Create(&Window::GetProcAddress, ro, error);
  if (!renderer) return nullptr;
  host->renderer_ = std::move(renderer);
  // The callback holds a plain pointer to the host. It stays valid when the unique_ptr is
  // returned, because only ownership moves and not the object.
  if (host->deferSwaps_) host->renderer_->SetBeforeWindowDraw([h = host.get()] { h->SwapPending(); });
  Log::Info("window: " + host->renderer_->Describe() + "; " + std::to_string(host->window_->Multisamples()) +
            "x multisampling, shadow map " + std::to_string(ro.shadowMapSize) + ", 3D view at " +
            std::to_string(static_cast<int>(std::lround(host->renderer_->RenderScale() * 100))) + "%");

  RenderSystem& render = RenderSystem::Of(world);
  render.SetRenderer(host->renderer_);
  host->collector_ = render.AddCollector([](World& w, RenderFrame& frame) {
    if (UiSystem* ui = w.GetSystem<UiSystem>()) ui->CollectDraws(frame.ui);
    // Taken after the canvas has added its draws, so the count includes them.
    frame.overlaysAfterUi = frame.ui.size();
  });
  auto measurer = std::make_shared<FontTextMeasurer>(ro.assetsDir);
  if (measurer->Ready()) UiSystem::Of(world).SetTextMeasurer(std::move(measurer));

  host->soundSettingKey_ = options.soundSettingKey;
  SoundSwitch::Restore(world, options.soundSettingKey);
  if (options.sound) {
    host->audio_ = std::make_unique<AudioOutput>(AudioSystem::Of(world));
    if (host->audio_->Active()) Log::Info("audio: " + host->audio_->Description());
  }
  host->BeginFrame();  // the first frame already sees the real screen size
  return host;
}

WindowHost::~WindowHost() {
  // The output was built on the world's AudioSystem, so it has to go while the world still exists.
  audio_.reset();  // the mixer's thread stops before anything else goes
  if (RenderSystem* render = world_.GetSystem<RenderSystem>()) {
    // Still zero when Open gave up before adding the collector.
    if (collector_) render->RemoveCollector(collector_);
    render->SetLodScale(1.0f);
    render->SetRenderer(nullptr);
  }
  if (UiSystem* ui = world_.GetSystem<UiSystem>()) ui->SetTextMeasurer(nullptr);
  renderer_.reset();  // needs the context: before the window
  window_.reset();
  // SDL keeps process-wide helpers (its D-Bus connection, hints) until the last subsystem is gone
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

WindowEvents WindowHost::BeginFrame() {
  if (EventSystem* events = world_.GetSystem<EventSystem>()) window_->SetTextInput(events->WantsTextInput());
  WindowEvents ev = window_->PumpEvents(world_.Input());
  if (ev.toggleSound) {
    Log::Info(std::string("audio: sound ") + (SoundSwitch::Toggle(world_, soundSettingKey_) ? "on" : "off"));
  }
  return ev;
}

// With deferred swaps, frame 1 finds swapNow_ set and is swapped at once. Frame 2 is only flushed
// and marked pending, and it is swapped when frame 3 first draws into the window, or at the next
// Present.
void WindowHost::Present() {
  // a frame that drew nothing into the window since the last Present leaves that one's swap to here
  SwapPending();
  if (!deferSwaps_ || swapNow_) {
    swapNow_ = false;
    window_->Present();
    return;
  }
  renderer_->Flush();  // the rasteriser starts on the frame now
  swapPending_ = true;
}

void WindowHost::SwapPending() {
  if (!swapPending_) return;
  // Cleared before the swap, so a second call for the same frame does nothing.
  swapPending_ = false;
  window_->Present();
}

void WindowHost::PrepareFirstFrame() {
  swapNow_ = true;  // the scene's first frame is on screen when Present returns
  renderer_->Warm(RenderSystem::Of(world_).Collect(world_));
}

// Reads at the drawable size, which can exceed the window size on high-density screens. pixels_ is
// a member, so its storage can be reused by the next screenshot.
bool WindowHost::SaveScreenshot(const std::filesystem::path& file, std::string* error) {
  const glm::ivec2 size = window_->DrawableSize();
  if (!renderer_->ReadPixels(size.x, size.y, pixels_)) {
    if (error) *error = "cannot read the window's pixels";
    return false;
  }
  return SavePng(pixels_, size.x, size.y, file, error);
}

}  // namespace engine
