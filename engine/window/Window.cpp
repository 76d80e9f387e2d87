/*
 * Opens an SDL window with an OpenGL 3.3 core context and turns SDL's events into the frame's
 * input and window events. Open settles size and multisampling before it hands out a Window, and
 * the destructor releases what it took. PumpEvents is the frame's entry point: pointer events pass
 * through the PointerTracker, while keys and text go straight into InputState or the returned
 * WindowEvents. The presenting calls draw to the context that Open made current.
 */
#include "engine/window/Window.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/InputState.h"
#include "engine/render/RenderQuality.h"

namespace engine {

namespace {

// Room left around a fitted window for the desktop's title bar and panels.
constexpr int kMarginX = 32;
constexpr int kMarginY = 96;

// Gives back both a window and its context or neither: if the context fails, the window is
// destroyed again. The GL attributes must be set before SDL_CreateWindow, because the window's
// pixel format is chosen from them.
SDL_Window* CreateWithContext(const WindowOptions& o, int w, int h, int samples, SDL_GLContext& context) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
  // the click that gives the window its focus back is a click of the game too
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  SDL_Window* window =
      SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window) return nullptr;
  context = SDL_GL_CreateContext(window);
  if (!context) {
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return window;
}

// Needs a current context, since glGetString answers for that one. The result is empty when the
// function or the name cannot be had.
std::string CurrentRendererName() {
  using GetStringFn = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
  // Only for failures before the video subsystem is up; later ones must also quit it.
  const auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  SDL_SetMainReady();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start the video system (no display?)");

  int w = std::max(options.width, 1), h = std::max(options.height, 1);
  SDL_Rect usable;
  if (options.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // The smaller ratio wins, which keeps the proportions, and the 1.0 stops a small window from
    // being enlarged. For 2560x1440 on a usable area of 1312x816 both ratios are 0.5 (1280 / 2560
    // and 720 / 1440), giving 1280x720.
    const double scale = std::min({1.0, static_cast<double>(std::max(usable.w - kMarginX, 64)) / w,
                                   static_cast<double>(std::max(usable.h - kMarginY, 64)) / h});
    w = std::max(1, static_cast<int>(std::floor(w * scale)));
    h = std::max(1, static_cast<int>(std::floor(h * scale)));
  }

  std::unique_ptr<Window> win(new Window());
  SDL_GLContext context = nullptr;
  // automatic: a plain window first, which tells the driver; one that affords multisampling gets a
  // window with it instead
  int samples = std::max(options.multisamples, 0);
  SDL_Window* window = CreateWithContext(options, w, h, samples, context);
  // A negative count means automatic; samples was clamped to 0 above, so the window just made is
  // the plain one.
  if (window && options.multisamples < 0) {
    SDL_GL_MakeCurrent(window, context);
    win->rendererName_ = CurrentRendererName();
    const int wanted = RenderQuality{}.Resolve(win->rendererName_).multisamples;
    if (wanted > 0) {
      // The sample count is fixed when a window is created, so the plain window has to be replaced
      // rather than changed.
      SDL_GL_DeleteContext(context);
      SDL_DestroyWindow(window);
      context = nullptr;
      samples = wanted;
      window = CreateWithContext(options, w, h, samples, context);
    }
  }
  // Multisampling is a wish, not a condition: when it cannot be had, a plain window is tried
  // before giving up. This also covers the automatic case, where the first plain window is already
  // destroyed.
  if (!window && samples > 0) {
    samples = 0;
    window = CreateWithContext(options, w, h, 0, context);
  }
  if (!window) {
    // The error text is copied before the subsystem quits, as later SDL calls may replace it.
    std::string reason = std::string("cannot open an OpenGL 3.3 core window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (error) *error = reason;
    return nullptr;
  }
  win->window_ = window;
  win->context_ = context;
  win->multisamples_ = samples;
  SDL_GL_MakeCurrent(window, context);
  // Read again because the window may have been replaced, and because a fixed sample count skips
  // the first reading.
  win->rendererName_ = CurrentRendererName();
  if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
    Log::Info("window: no vsync; the loop paces itself");
  SDL_StopTextInput();  // on only while a text field has the focus
  return win;
}

// The context goes before its window and the subsystem last. A set window_ also stands for a
// started video subsystem, because Open assigns it only after its last failure return.
Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void* Window::GetProcAddress(const char* name) {
  return SDL_GL_GetProcAddress(name);
}

glm::ivec2 Window::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 Window::WindowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

void Window::Present() {
  SDL_GL_SwapWindow(window_);
}

// Looks up its two GL functions through SDL on each call, so it needs the current context but no
// loaded GL function table. If either is missing, nothing is presented.
void Window::PresentClear(const Color& color) {
  using ClearColorFn = void (*)(float, float, float, float);
  using ClearFn = void (*)(unsigned int);
  constexpr unsigned int kColorBufferBit = 0x4000;
  const auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
  const auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
  if (!clearColor || !clear) return;
  clearColor(color.r, color.g, color.b, 1.0f);
  clear(kColorBufferBit);
  SDL_GL_SwapWindow(window_);
}

bool Window::Fullscreen() const {
  // SDL's desktop full-screen flag includes the bit of real full screen, so this test is true for
  // both kinds.
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::ToggleFullscreen() {
  const bool leaving = Fullscreen();
  // The size has to be taken before the switch; afterwards it would be that of the full screen.
  if (!leaving) SDL_GetWindowSize(window_, &windowedSize_.x, &windowedSize_.y);
  if (SDL_SetWindowFullscreen(window_, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    Log::Warning(std::string("window: cannot switch full screen: ") + SDL_GetError());
    return;
  }
  // without a window manager nobody gives the window its old size back
  if (leaving && windowedSize_.x > 0 && windowedSize_.y > 0)
    SDL_SetWindowSize(window_, windowedSize_.x, windowedSize_.y);
  // PumpEvents reports this as a resize at its next start. For F11, handled inside its event loop,
  // that is the following frame.
  sizeChanged_ = true;
}

void Window::SetTitle(const std::string& title) {
  SDL_SetWindowTitle(window_, title.c_str());
}

void Window::SetTextInput(bool on) {
  if (on == textInput_) return;
  textInput_ = on;
  if (on)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

// The order matters: BeginFrame first brings in a change that waited, the events then add to it,
// and Apply writes the result once the queue is empty. Window and drawable sizes are read once, so
// the mouse and finger positions of one call share the same scale.
WindowEvents Window::PumpEvents(InputState& input) {
  WindowEvents ev;
  pointer_.BeginFrame();
  const glm::ivec2 windowSize = WindowSize(), drawable = DrawableSize();
  const auto mouse = [&](int x, int y) {
    return PointerTracker::WindowToPixels({static_cast<float>(x), static_cast<float>(y)}, windowSize,
                                          drawable);
  };
  // SDL gives finger positions as fractions of the window from the top-left, so y is flipped: 0.25
  // on a drawable 1200 high becomes 900.
  const auto finger = [&](float x, float y) {
    return Vec2(x * static_cast<float>(drawable.x), (1.0f - y) * static_cast<float>(drawable.y));
  };

  if (sizeChanged_) {
    ev.resized = true;
    sizeChanged_ = false;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        ev.quit = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) ev.quit = true;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) ev.resized = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          // The finger is forgotten too, so its late release is ignored and the mouse is heard
          // again.
          touchActive_ = false;
          pointer_.LoseFocus();
        }
        break;
      case SDL_KEYDOWN:
        switch (e.key.keysym.sym) {
          case SDLK_ESCAPE:
            ev.quit = true;
            break;
          case SDLK_F9:
            // Holding a key sends repeated key-down events; ignoring them makes one press switch
            // once.
            if (!e.key.repeat) ev.toggleLog = true;
            break;
          case SDLK_F11:
            if (!e.key.repeat) ToggleFullscreen();
            break;
          case SDLK_F12:
            if (!e.key.repeat) ev.screenshot = true;
            break;
          case SDLK_BACKSPACE:
            if (textInput_) ++input.backspaces;
            break;
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
            if (textInput_) input.submit = true;
            break;
          case SDLK_m:
            // While a text field is being typed in, M is a letter and not the sound switch.
            if (!textInput_ && !e.key.repeat) ev.toggleSound = true;
            break;
          default:
            break;
        }
        break;
      case SDL_TEXTINPUT:
        if (textInput_) input.textInput += e.text.text;
        break;
      case SDL_MOUSEMOTION:
        // SDL can also send made-up mouse events for touches, marked SDL_TOUCH_MOUSEID. They are
        // skipped because the finger events below already report the touch, and the real mouse is
        // ignored while a finger is down.
        if (e.motion.which != SDL_TOUCH_MOUSEID && !touchActive_)
          pointer_.Move(mouse(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !touchActive_)
          pointer_.Press(mouse(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !touchActive_)
          pointer_.Release(mouse(e.button.x, e.button.y));
        break;
      case SDL_FINGERDOWN:
        // The first finger down becomes the pointer; others are ignored until it lifts, which is
        // why its id is kept.
        if (!touchActive_) {
          touchActive_ = true;
          activeFinger_ = static_cast<long long>(e.tfinger.fingerId);
          pointer_.Press(finger(e.tfinger.x, e.tfinger.y));
        }
        break;
      case SDL_FINGERMOTION:
        if (touchActive_ && static_cast<long long>(e.tfinger.fingerId) == activeFinger_)
          pointer_.Move(finger(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        if (touchActive_ && static_cast<long long>(e.tfinger.fingerId) == activeFinger_) {
          touchActive_ = false;
          pointer_.Release(finger(e.tfinger.x, e.tfinger.y));
        }
        break;
      default:
        break;
    }
  }
  // Read again because F11 may have changed the size during the loop. The lower bound of 1 keeps a
  // zero size out of the input.
  const glm::ivec2 size = DrawableSize();
  input.screenSize = Vec2(static_cast<float>(std::max(size.x, 1)), static_cast<float>(std::max(size.y, 1)));
  pointer_.Apply(input);
  return ev;
}

}  // namespace engine
