// SDL2 display backend: one window, a renderer with a streaming texture for the back buffer
// (SDL's software renderer where the accelerated one is OpenGL drawn on the processor), frames
// that show nothing new left unpresented, SDL's events turned into window events, DirectInput
// key codes and mouse motion, and the characters of keys (on X11 from the server's keyboard
// state).
#include <SDL.h>

#include <cstring>

#include "host/Display.h"
#include "host/PresentRows.h"
#include "host/SdlGlContext.h"
#include "host/SdlKeyMap.h"
#include "host/SdlRenderer.h"
#include "host/ShownFrame.h"
#include "host/X11Keys.h"
#include "host/X11Window.h"

namespace host {
namespace {

uint32_t FirstCodePoint(const char* text, bool& several) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  uint32_t cp = 0;
  int extra = 0;
  if (s[0] < 0x80) {
    cp = s[0];
  } else if ((s[0] & 0xE0) == 0xC0) {
    cp = s[0] & 0x1F;
    extra = 1;
  } else if ((s[0] & 0xF0) == 0xE0) {
    cp = s[0] & 0x0F;
    extra = 2;
  } else if ((s[0] & 0xF8) == 0xF0) {
    cp = s[0] & 0x07;
    extra = 3;
  } else {
    several = false;
    return 0;
  }
  int i = 1;
  for (; i <= extra; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  several = s[i] != 0;
  return cp;
}

int ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    default:
      return -1;
  }
}

class CSdlDisplay : public CHostDisplay {
 public:
  ~CSdlDisplay() override {
    Close();
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Open(const char* title, int width, int height, bool fullScreen) override;
  void Close() override;
  void SetTitle(const char* title) override {
    if (m_window) SDL_SetWindowTitle(m_window, title ? title : "");
  }
  CGlContext* GlContext() override;
  void ShowCursor(bool show) override {
    if (m_videoStarted) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  }
  ClientRect GetClientRect() const override;
  int DesktopBitsPerPixel() const override;
  void DesktopSize(int& width, int& height) const override;
  std::string WindowTitle() const override;
  void PumpEvents() override;
  bool Present(const void* pixels, int width, int height, int pitchBytes,
               PresentFormat format) override;
  bool PresentChanged(const void* pixels, int width, int height, int pitchBytes,
                      PresentFormat format, const FrameChanges& changes) override;
  bool DrawPicture(const uint32_t* pixels, int width, int height, int pitchBytes) override;
  std::vector<InputDeviceInfo> InputDevices() const override {
    return {{InputDeviceKind::Keyboard, "Keyboard"}, {InputDeviceKind::Mouse, "Mouse"}};
  }
  // Not SDL's relative mode: it reads the input devices' own motion, which an absolute pointer
  // (a tablet, a remote desktop, XTest) gives as positions and a warp of the pointer not at
  // all. The pointer's motion serves every kind, the pointer kept inside the window.
  void SetMouseCaptured(bool captured) override {
    m_mouseCaptured = captured;
    if (m_window) SDL_SetWindowGrab(m_window, captured ? SDL_TRUE : SDL_FALSE);
  }
  void MovePointer(int x, int y) override;
  // On X11 from the server's keyboard map and state; elsewhere, lacking both, what the key's
  // last press typed.
  uint32_t KeyCharacter(uint8_t code) const override {
    uint32_t character = 0;
    if (m_x11Keys && m_x11Keys->Character(code, character)) return character;
    return m_typed[code];
  }

 private:
  bool StartVideo() const;
  bool Fail(const char* what) {
    m_lastError = std::string(what) + ": " + SDL_GetError();
    return false;
  }
  void KeepInsideWorkArea(int width, int height);
  // The back buffer's texture, drawn to the output, covers all of it (no bars to clear).
  bool CoversOutput() const {
    int w = 0, h = 0;
    return SDL_GetRendererOutputSize(m_renderer, &w, &h) == 0 && w == m_textureWidth &&
           h == m_textureHeight;
  }
  void OnWindowEvent(const SDL_WindowEvent& event);
  // Present's drawing, through the GL context or the renderer.
  bool ShowFrame(const void* pixels, int width, int height, int pitchBytes, PresentFormat format);
  // The window was just made, with its renderer or context: on X11 its existence is followed
  // through the X events.
  void FollowWindow();
  // Destroyed from outside: nothing is drawn into it any more (presenting succeeds without
  // effect), and the first pump after asks to quit.
  bool WindowLost() const { return m_x11Window && m_x11Window->IsLost(); }

  mutable bool m_videoStarted = false;
  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  int m_textureWidth = 0;
  int m_textureHeight = 0;
  PresentFormat m_textureFormat = PresentFormat::R5G6B5;
  SDL_Texture* m_picture = nullptr;  // the last DrawPicture, drawn over the back buffer
  int m_pictureWidth = 0;
  int m_pictureHeight = 0;
  uint8_t m_textTarget = 0;    // key whose press may still receive its typed text
  uint32_t m_typed[256] = {};  // what the last press of each key typed
  std::unique_ptr<CX11Keys> m_x11Keys;
  std::unique_ptr<CX11Window> m_x11Window;
  bool m_lossDelivered = false;
  bool m_widen565 = false;
  CShownFrame m_shown;  // what the window shows, when it is the last frame presented
  // With a GL context the window is its window, made hidden before Open, and presents through it.
  std::unique_ptr<CSdlGlContext> m_gl;
  bool m_glTried = false;
  bool m_glHidden = false;
};

CGlContext* CSdlDisplay::GlContext() {
  if (m_gl || m_glTried || m_window || !m_glWanted) return m_gl.get();
  m_glTried = true;
  if (!StartVideo()) return nullptr;
  std::string error;
  m_gl = CSdlGlContext::CreateWindow(640, 480, error);
  if (!m_gl) {
    m_lastError = "OpenGL: " + error;
    return nullptr;
  }
  m_window = m_gl->Window();
  m_glHidden = true;
  FollowWindow();
  return m_gl.get();
}

void CSdlDisplay::FollowWindow() {
  m_x11Window = std::make_unique<CX11Window>(m_window);
  if (!m_x11Window->IsActive()) {
    m_x11Window.reset();
    return;
  }
  m_lossDelivered = false;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool CSdlDisplay::StartVideo() const {
  if (m_videoStarted) return true;
  CX11Window::InstallErrorHandler();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  m_videoStarted = true;
  return true;
}

bool CSdlDisplay::Open(const char* title, int width, int height, bool fullScreen) {
  if (width <= 0 || height <= 0) {
    m_lastError = "invalid window size";
    return false;
  }
  if (!StartVideo()) return Fail("SDL video");
  const bool first = m_window == nullptr || m_glHidden;
  if (!m_window) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // A full-screen window starts at the screen's origin: without a window manager nothing
    // moves it there.
    int at = fullScreen ? 0 : SDL_WINDOWPOS_CENTERED;
    m_window = SDL_CreateWindow("", at, at, width, height, SDL_WINDOW_HIDDEN);
    if (!m_window) return Fail("SDL_CreateWindow");
    m_renderer = CreateWindowRenderer(m_window);
    if (!m_renderer) {
      Fail("SDL_CreateRenderer");
      SDL_DestroyWindow(m_window);
      m_window = nullptr;
      return false;
    }
    FollowWindow();
    // A software renderer converts 16-bit textures slowly at every present: we widen them
    // ourselves while uploading.
    SDL_RendererInfo info;
    m_widen565 =
        SDL_GetRendererInfo(m_renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED);
  } else if (!first) {
    SDL_SetWindowTitle(m_window, title ? title : "");
  }
  m_fullScreen = fullScreen;
  m_shown.Forget();
  if (fullScreen) {
    SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(m_window, 0);
    SDL_SetWindowBordered(m_window, SDL_TRUE);
    SDL_SetWindowResizable(m_window, SDL_FALSE);
    SDL_SetWindowSize(m_window, width, height);
    KeepInsideWorkArea(width, height);
  }
  if (m_renderer) SDL_RenderSetLogicalSize(m_renderer, width, height);
  if (first) {
    m_glHidden = false;
    // Shown before it is named: a window manager closes only the windows it manages, so a
    // window found by its name can always be closed. SDL waits for the mapping, which never
    // comes to a window destroyed meanwhile.
    if (!m_x11Window || m_x11Window->CheckExists()) {
      SDL_ShowWindow(m_window);
      SDL_RaiseWindow(m_window);
    }
    SDL_SetWindowTitle(m_window, title ? title : "");
    SDL_StartTextInput();
    m_x11Keys = std::make_unique<CX11Keys>(m_window);
    if (!m_x11Keys->IsActive()) m_x11Keys.reset();
    m_active = true;
  }
  m_open = true;
  m_minimized = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0;
  if (m_mouseCaptured) SDL_SetWindowGrab(m_window, SDL_TRUE);
  return true;
}

void CSdlDisplay::MovePointer(int x, int y) {
  if (!m_window || WindowLost()) return;
  int windowX = x, windowY = y;
  if (m_renderer) {
    SDL_RenderLogicalToWindow(m_renderer, static_cast<float>(x) + 0.5f,
                              static_cast<float>(y) + 0.5f, &windowX, &windowY);
  }
  SDL_WarpMouseInWindow(m_window, windowX, windowY);  // SDL gives its motion no distance
}

void CSdlDisplay::KeepInsideWorkArea(int width, int height) {
  SDL_Rect area;
  int display = SDL_GetWindowDisplayIndex(m_window);
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0) return;
  WindowBorders borders;
  SDL_GetWindowBordersSize(m_window, &borders.top, &borders.left, &borders.bottom, &borders.right);
  int x = 0, y = 0;
  SDL_GetWindowPosition(m_window, &x, &y);
  ClientRect client = host::KeepInsideWorkArea(
      {x, y, x + width, y + height}, {area.x, area.y, area.x + area.w, area.y + area.h}, borders);
  SDL_SetWindowPosition(m_window, client.left, client.top);
}

void CSdlDisplay::Close() {
  // A window destroyed from outside, whether or not its loss has been seen yet.
  if (m_x11Window && !m_x11Window->CheckExists()) m_x11Window->EndWaitsForUnmapping();
  if (m_picture) SDL_DestroyTexture(m_picture);
  if (m_texture) SDL_DestroyTexture(m_texture);
  if (m_renderer) SDL_DestroyRenderer(m_renderer);
  m_x11Keys.reset();
  if (m_x11Window) SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  m_x11Window.reset();
  if (m_window) {
    SDL_StopTextInput();
    if (m_gl)
      m_gl.reset();  // the window goes with its context
    else
      SDL_DestroyWindow(m_window);
  }
  m_glTried = m_glHidden = false;
  m_texture = m_picture = nullptr;
  m_renderer = nullptr;
  m_window = nullptr;
  m_textureWidth = m_textureHeight = m_pictureWidth = m_pictureHeight = 0;
  m_shown.Forget();
  m_open = m_active = m_minimized = false;
  ClearInput();
}

ClientRect CSdlDisplay::GetClientRect() const {
  ClientRect rect;
  if (!m_window) return rect;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(m_window, &x, &y);
  SDL_GetWindowSize(m_window, &w, &h);
  rect.left = x;
  rect.top = y;
  rect.right = x + w;
  rect.bottom = y + h;
  return rect;
}

int CSdlDisplay::DesktopBitsPerPixel() const {
  SDL_DisplayMode mode;
  if (!StartVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
  return SDL_BITSPERPIXEL(mode.format) <= 16 ? 16 : 32;
}

void CSdlDisplay::DesktopSize(int& width, int& height) const {
  SDL_DisplayMode mode;
  width = 1280;
  height = 1024;
  if (!StartVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return;
  width = mode.w;
  height = mode.h;
}

std::string CSdlDisplay::WindowTitle() const {
  return m_window ? SDL_GetWindowTitle(m_window) : "";
}

void CSdlDisplay::OnWindowEvent(const SDL_WindowEvent& event) {
  if (!m_window || event.windowID != SDL_GetWindowID(m_window)) return;
  WindowEvent out;
  switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      m_shown.Forget();  // the window's pixels are to be drawn again
      break;
    default:
      break;
  }
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      SetActive(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      for (int i = 0; i < 4; ++i) SetButton(i, false);
      SetActive(false);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      out.kind = WindowEventKind::Expose;
      Deliver(out);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      SetMinimized(m_minimized, event.data1, event.data2);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: {
      int w = 0, h = 0;
      SDL_GetWindowSize(m_window, &w, &h);
      SetMinimized(event.event == SDL_WINDOWEVENT_MINIMIZED, w, h);
      break;
    }
    default:
      break;
  }
}

void CSdlDisplay::PumpEvents() {
  if (!m_videoStarted) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT: {
        WindowEvent out;
        out.kind = WindowEventKind::Quit;
        Deliver(out);
        break;
      }
      case SDL_WINDOWEVENT:
        OnWindowEvent(event.window);
        break;
      case SDL_DISPLAYEVENT: {
        WindowEvent out;
        out.kind = WindowEventKind::DisplayChange;
        Deliver(out);
        break;
      }
      case SDL_SYSWMEVENT:
        if (m_x11Window) m_x11Window->Note(event);
        if (m_x11Keys) m_x11Keys->Note(event, 0);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        uint8_t code = DikFromSdlScancode(event.key.keysym.scancode);
        if (m_x11Keys) m_x11Keys->Note(event, code);
        if (event.key.repeat || !code) break;
        bool pressed = event.type == SDL_KEYDOWN;
        PushKey(code, pressed);
        if (pressed) {
          m_typed[code] = 0;
          m_textTarget = code;
        }
        break;
      }
      case SDL_TEXTINPUT:
        if (m_textTarget) {
          bool several = false;
          uint32_t cp = FirstCodePoint(event.text.text, several);
          m_typed[m_textTarget] = several ? kSeveralCharacters : cp;
          m_textTarget = 0;
        }
        break;
      case SDL_MOUSEMOTION:
        AddMouseMotion(event.motion.xrel, event.motion.yrel);
        break;
      case SDL_MOUSEWHEEL: {
        int steps = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        AddWheelSteps(steps);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        SetButton(ButtonIndex(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        break;
      default:
        break;
    }
  }
  if (WindowLost() && !m_lossDelivered) {
    m_lossDelivered = true;
    WindowEvent out;
    out.kind = WindowEventKind::Quit;
    Deliver(out);
  }
  PresentPosted();
}

bool CSdlDisplay::Present(const void* pixels, int width, int height, int pitchBytes,
                          PresentFormat format) {
  return PresentChanged(pixels, width, height, pitchBytes, format, FrameChanges{});
}

bool CSdlDisplay::PresentChanged(const void* pixels, int width, int height, int pitchBytes,
                                 PresentFormat format, const FrameChanges& changes) {
  if (WindowLost()) {
    m_shown.Forget();
    return true;  // nothing to show it in; the quit follows
  }
  if (!pixels || width <= 0 || height <= 0) return false;
  // The same frame again: the window already shows it. Not through the GL context, whose
  // software driver takes a new window size only some presentations after the X server does.
  if (m_renderer && m_shown.Unchanged(pixels, width, height, pitchBytes, format, &changes))
    return true;
  if (!ShowFrame(pixels, width, height, pitchBytes, format)) {
    m_shown.Forget();
    return false;
  }
  return true;
}

bool CSdlDisplay::ShowFrame(const void* pixels, int width, int height, int pitchBytes,
                            PresentFormat format) {
  if (m_gl) return m_gl->Present(pixels, width, height, pitchBytes, format) || Fail("OpenGL");
  if (!m_renderer) return false;
  if (!m_texture || width != m_textureWidth || height != m_textureHeight ||
      format != m_textureFormat) {
    if (m_texture) SDL_DestroyTexture(m_texture);
    Uint32 sdlFormat = format == PresentFormat::R5G6B5 && !m_widen565 ? SDL_PIXELFORMAT_RGB565
                                                                      : SDL_PIXELFORMAT_RGB888;
    m_texture =
        SDL_CreateTexture(m_renderer, sdlFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!m_texture) return Fail("SDL_CreateTexture");
    m_textureWidth = width;
    m_textureHeight = height;
    m_textureFormat = format;
  }
  void* target = nullptr;
  int targetPitch = 0;
  if (SDL_LockTexture(m_texture, nullptr, &target, &targetPitch) != 0)
    return Fail("SDL_LockTexture");
  size_t rowBytes = static_cast<size_t>(width) * (format == PresentFormat::R5G6B5 ? 2 : 4);
  const uint8_t* from = static_cast<const uint8_t*>(pixels);
  uint8_t* to = static_cast<uint8_t*>(target);
  const bool widen = format == PresentFormat::R5G6B5 && m_widen565;
  for (int y = 0; y < height; ++y, from += pitchBytes, to += targetPitch) {
    if (widen)
      Widen565Row(reinterpret_cast<const uint16_t*>(from), reinterpret_cast<uint32_t*>(to), width);
    else
      std::memcpy(to, from, rowBytes);
  }
  SDL_UnlockTexture(m_texture);
  if (!CoversOutput()) {
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
  }
  SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
  SDL_RenderPresent(m_renderer);
  return true;
}

bool CSdlDisplay::DrawPicture(const uint32_t* pixels, int width, int height, int pitchBytes) {
  if (WindowLost()) return true;  // nothing to show it in; the quit follows
  m_shown.Forget();               // the next Present covers the picture
  if (m_gl) return m_gl->DrawPicture(pixels, width, height, pitchBytes) || Fail("OpenGL");
  if (!m_renderer || !pixels || width <= 0 || height <= 0 || pitchBytes < width * 4) return false;
  if (!m_picture || width != m_pictureWidth || height != m_pictureHeight) {
    if (m_picture) SDL_DestroyTexture(m_picture);
    m_picture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  width, height);
    if (!m_picture) return Fail("SDL_CreateTexture");
    m_pictureWidth = width;
    m_pictureHeight = height;
  }
  if (SDL_UpdateTexture(m_picture, nullptr, pixels, pitchBytes) != 0)
    return Fail("SDL_UpdateTexture");
  // The back buffer as Present shows it, then the picture in window pixels, unscaled.
  SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
  SDL_RenderClear(m_renderer);
  if (m_texture) SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
  int logicalWidth = 0, logicalHeight = 0;
  SDL_RenderGetLogicalSize(m_renderer, &logicalWidth, &logicalHeight);
  SDL_RenderSetLogicalSize(m_renderer, 0, 0);
  SDL_Rect to{0, 0, width, height};
  SDL_RenderCopy(m_renderer, m_picture, nullptr, &to);
  SDL_RenderPresent(m_renderer);
  SDL_RenderSetLogicalSize(m_renderer, logicalWidth, logicalHeight);
  return true;
}

}  // namespace

std::unique_ptr<CHostDisplay> CreateSdlDisplay() { return std::make_unique<CSdlDisplay>(); }

}  // namespace host
