#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/RenderQuality.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/window/AudioOutput.h"
#include "engine/window/Window.h"

namespace engine {

class World;

struct WindowHostOptions {
  WindowOptions window;
  // An empty assets folder means the world's; shadowMapSize and renderScale below 0: by what the
  // driver affords.
  gl::RendererOptions renderer{.assetsDir = {},
                               .shadowMapSize = RenderQuality::kAuto,
                               .shadowDistance = 50.0f,
                               .renderScale = RenderQuality::kAuto};
  bool sound = true;  // open the sound device
  // Shows one frame of this colour as soon as the window is open, before the renderer and the scene
  // are ready (a player sees the window at once instead of nothing).
  bool loadingFrame = true;
  Color loadingColor{0.624f, 0.827f, 0.941f, 1.0f};
  // A stored-settings key (int 0/1, default 1) that keeps the sound switch for the next start; empty:
  // the switch is not kept.
  std::string soundSettingKey;
};

// Puts a world on screen: opens the window and its OpenGL renderer, makes the renderer draw the
// world's RenderSystem frames with the interface canvas on top, installs the window's text metrics for
// the interface layout and feeds the world's sound mixer to the audio device. Each frame:
// BeginFrame (events into the world's input), world.Step, then Present.
//
// Destroy the host before the world; it detaches itself.
class WindowHost {
 public:
  static std::unique_ptr<WindowHost> Open(World& world, const WindowHostOptions& options, std::string* error);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Reads the window's events into the world's input (pointer, screen size, text). Handles the sound
  // key (M: the master switch) itself.
  WindowEvents BeginFrame();
  // Shows the frame drawn during the last world.Step. On a software rasteriser the frames after a
  // scene's first go on screen when the next frame starts to draw into the window (see
  // GlRenderer::SetBeforeWindowDraw): the rasteriser's threads finish the frame while the main thread
  // steps the next one instead of waiting for it here.
  void Present();
  // After a scene is loaded, before its first frame: lets the renderer build what that frame draws
  // with (GlRenderer::Warm) while the window still shows what it showed.
  void PrepareFirstFrame();
  // Saves what the last frame drew as a PNG (call between world.Step and Present).
  bool SaveScreenshot(const std::filesystem::path& file, std::string* error);

  Window& GetWindow() { return *window_; }
  gl::GlRenderer& Renderer() { return *renderer_; }
  AudioOutput* Audio() { return audio_.get(); }
  // When the loading frame was shown (the epoch when there was none).
  std::chrono::steady_clock::time_point LoadingFrameAt() const { return loadingFrameAt_; }

 private:
  explicit WindowHost(World& world) : world_(world) {}

  World& world_;
  std::unique_ptr<Window> window_;
  std::shared_ptr<gl::GlRenderer> renderer_;
  std::unique_ptr<AudioOutput> audio_;
  int collector_ = 0;
  std::string soundSettingKey_;
  std::vector<uint8_t> pixels_;
  std::chrono::steady_clock::time_point loadingFrameAt_{};
  bool deferSwaps_ = false;   // a software rasteriser: Present only flushes, the next frame swaps
  bool swapPending_ = false;  // a presented frame waits for its swap
  bool swapNow_ = true;       // the next Present swaps at once (a scene's first frame)
  void SwapPending();
};

}  // namespace engine
