#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/window/PointerTracker.h"

struct SDL_Window;

namespace engine {

struct InputState;

struct WindowOptions {
  std::string title = "mergecrowd";
  // The size asked for in pixels. With fitToDisplay the window keeps this aspect and shrinks (never
  // grows) until it fits the display's usable area.
  int width = 720;
  int height = 1280;
  bool fitToDisplay = true;
  bool resizable = true;
  // 0: none; below 0: by what the driver affords (RenderQuality); falls back to none when the driver
  // refuses
  int multisamples = -1;
  bool vsync = false;  // the main loop paces itself by default
};

// What happened in the window since the last PumpEvents, besides the pointer and the keyboard text.
struct WindowEvents {
  bool quit = false;         // Esc, or the window was closed
  bool screenshot = false;   // F12
  bool toggleSound = false;  // M
  bool toggleLog = false;    // F9: the developers' log window
  bool resized = false;
};

// The game window: an SDL2 window with an OpenGL 3.3 core context, and the source of the pointer
// (mouse and touch) and keyboard text of each frame. F11 switches between a window and full screen.
class Window {
 public:
  // Opens the window (initialising SDL's video); null with the reason in error (no display, no
  // OpenGL 3.3 core).
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles every pending event: the pointer, the drawable size and the typed text go into input
  // (pixels, origin lower-left). Presses and releases that come between two frames are spread over
  // the following frames (PointerTracker), so that no tap is lost.
  WindowEvents PumpEvents(InputState& input);
  // Keyboard text arrives while on (the focused text field wants it).
  void SetTextInput(bool on);

  // The size of the GL framebuffer in pixels (larger than the window on high-density screens).
  glm::ivec2 DrawableSize() const;
  glm::ivec2 WindowSize() const;
  void Present();
  // Clears the window to one colour and shows it at once (the picture while the game loads).
  void PresentClear(const Color& color);
  void ToggleFullscreen();
  bool Fullscreen() const;
  void SetTitle(const std::string& title);

  // GL function loader for the renderer (the context is current on the thread that opened the window).
  static void* GetProcAddress(const char* name);
  SDL_Window* Handle() const { return window_; }
  int Multisamples() const { return multisamples_; }
  // The driver's name (GL_RENDERER).
  const std::string& RendererName() const { return rendererName_; }

 private:
  Window() = default;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int multisamples_ = 0;
  std::string rendererName_;
  bool textInput_ = false;
  PointerTracker pointer_;
  bool touchActive_ = false;       // a finger has the pointer (the mouse waits)
  glm::ivec2 windowedSize_{0, 0};  // the size before full screen
  bool sizeChanged_ = false;       // by a switch of full screen, reported with the next events
  long long activeFinger_ = 0;
};

}  // namespace engine
