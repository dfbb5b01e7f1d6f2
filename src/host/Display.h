// Host display and input: one window, its event pump, presentation of a back buffer, keyboard
// and mouse in DirectInput terms. Backends: memory (tests) and SDL2 (the program).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace host {

class CGlContext;

// Pixel layouts a back buffer may be presented from.
enum class PresentFormat { R5G6B5, X8R8G8B8 };

// Columns [left, right) of one row of a frame; none when left >= right.
struct RowSpan {
  int32_t left = 0;
  int32_t right = 0;
};

// What may differ in a frame from the previous one its source presented to the same window:
// one span per row, outside which the pixels are those of that frame. The source is a number
// no other source uses (never 0).
struct FrameChanges {
  uint64_t source = 0;
  const RowSpan* rows = nullptr;
};

// Client area in screen coordinates; right and bottom are excluded.
struct ClientRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Frame of a window around its client area, in pixels.
struct WindowBorders {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// A windowed client area moved as little as keeps it and its borders inside the work area;
// a window larger than the work area has its top-left border corner at the work area's.
ClientRect KeepInsideWorkArea(const ClientRect& client, const ClientRect& workArea,
                              const WindowBorders& borders);

enum class WindowEventKind { Activate, Deactivate, Quit, Expose, Size, DisplayChange };

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::Expose;
  int width = 0;  // Size: the client size
  int height = 0;
  bool minimized = false;  // Size: the window is minimised (false: restored)
};

// An event handler answers whether the event goes on to the next receiver.
using WindowEventFn = bool (*)(const WindowEvent& event, void* user);

enum class InputDeviceKind : uint8_t { Mouse = 2, Keyboard = 3 };

struct InputDeviceInfo {
  InputDeviceKind kind;
  std::string name;
};

// One buffered keyboard event: a DirectInput key code and 0x80 on press, 0 on release.
struct KeyEvent {
  uint8_t code = 0;
  uint8_t data = 0;
  uint32_t sequence = 0;
};

// Mouse movement since the previous reading (wheel in steps of 120) and the four buttons
// (0 left, 1 right, 2 middle, 3 fourth), 0x80 while held.
struct MouseReading {
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t dz = 0;
  uint8_t buttons[4] = {0, 0, 0, 0};
};

class CHostDisplay {
 public:
  static constexpr int kKeyBufferSize = 256;
  static constexpr int kWheelStep = 120;

  CHostDisplay();
  virtual ~CHostDisplay();
  CHostDisplay(const CHostDisplay&) = delete;
  CHostDisplay& operator=(const CHostDisplay&) = delete;

  // Window. Open creates the window the first time and restyles the same window afterwards:
  // windowed with a fixed client size kept inside the work area, or full screen scaled.
  // The window is active from its creation until it loses the focus.
  virtual bool Open(const char* title, int width, int height, bool fullScreen) = 0;
  virtual void Close() = 0;
  virtual void SetTitle(const char* title) = 0;
  virtual void ShowCursor(bool show) = 0;
  virtual ClientRect GetClientRect() const = 0;
  virtual int DesktopBitsPerPixel() const = 0;
  // The desktop's size in pixels.
  virtual void DesktopSize(int& width, int& height) const = 0;
  virtual std::string WindowTitle() const = 0;
  bool IsOpen() const { return m_open; }
  bool IsActive() const { return m_active; }
  bool IsMinimized() const { return m_minimized; }
  bool IsFullScreen() const { return m_fullScreen; }
  const std::string& LastError() const { return m_lastError; }

  // Events, never blocking: each window event goes to the hook first, then, when the hook
  // lets it through, to the handler. A window that another program destroys gives one Quit,
  // and presenting into it afterwards succeeds without effect.
  void SetEventHook(WindowEventFn hook, void* user);
  void SetEventHandler(WindowEventFn handler, void* user);
  void GetEventHook(WindowEventFn& hook, void*& user) const {
    hook = m_hook;
    user = m_hookUser;
  }
  virtual void PumpEvents() = 0;

  // Shows a back buffer of width x height pixels, rows pitchBytes apart (negative: bottom-up).
  virtual bool Present(const void* pixels, int width, int height, int pitchBytes,
                       PresentFormat format) = 0;
  // The same, told what changed since the source's previous frame (at the same address, of
  // the same size); a display that keeps the frame shown looks only there.
  virtual bool PresentChanged(const void* pixels, int width, int height, int pitchBytes,
                              PresentFormat format, const FrameChanges&) {
    return Present(pixels, width, height, pitchBytes, format);
  }
  // From any thread: a copy of the picture, presented by the window's thread at its next
  // PumpEvents (only that thread renders). A later post replaces one not yet shown.
  void PostPresent(const void* pixels, int width, int height, int pitchBytes, PresentFormat format);
  // Draws 0x00RRGGBB pixels over the picture shown, from the top-left of the client area, one
  // pixel per window pixel (what falls outside the client area is cut); the next Present
  // covers them.
  virtual bool DrawPicture(const uint32_t* pixels, int width, int height, int pitchBytes) = 0;
  // The window's OpenGL 3.3 core context with its renderer set up, tried once while one is
  // wanted and before the window opens (the SDL window is then made for it, hidden); null when
  // none is wanted or none can be made. With a context the window presents through it.
  virtual CGlContext* GlContext() { return nullptr; }
  void SetGlWanted(bool wanted) { m_glWanted = wanted; }

  // Input devices.
  virtual std::vector<InputDeviceInfo> InputDevices() const = 0;
  // Takes up to max buffered key events in order, up to the first that would change a key a
  // second time: a tap between two readings shows as held in one reading and released in the
  // next. At most kKeyBufferSize are kept; later ones are lost and reported once by
  // KeyBufferOverflowed.
  int ReadKeyEvents(KeyEvent* events, int max);
  bool KeyBufferOverflowed();
  // Motion since the last reading, and the buttons after the changes that came since, taken
  // in order up to the first that would change a button a second time: a press and release
  // between two readings show as held in one reading and released in the next.
  MouseReading ReadMouse();
  // Drops the motion gathered so far (the buttons and their waiting changes stay).
  void DiscardMouseMotion() { m_mouse.dx = m_mouse.dy = m_mouse.dz = 0; }
  // Captured: the pointer held inside the window. Motion is the pointer's, whatever moves it
  // (a mouse, a tablet, a remote desktop, another program warping it).
  virtual void SetMouseCaptured(bool captured) = 0;
  // Puts the pointer at (x, y) of the picture presented, without motion of its own: the engine
  // moved its cursor, and the pointer follows.
  virtual void MovePointer(int x, int y) = 0;
  bool IsMouseCaptured() const { return m_mouseCaptured; }
  // The character a press of the key types with the keyboard state of the moment (modifiers
  // held, locks on) in the present layout, as a Unicode code point; 0 when it types nothing or,
  // with Control held, a control character; kSeveralCharacters when it types more than one.
  virtual uint32_t KeyCharacter(uint8_t code) const = 0;
  static constexpr uint32_t kSeveralCharacters = 0x110000;

 protected:
  void Deliver(const WindowEvent& event);
  void SetActive(bool active);  // delivers Activate or Deactivate on a change
  void SetMinimized(bool minimized, int width, int height);
  void PushKey(uint8_t code, bool pressed);
  void AddMouseMotion(int dx, int dy) {
    m_mouse.dx += dx;
    m_mouse.dy += dy;
  }
  void AddWheelSteps(int steps) { m_mouse.dz += steps * kWheelStep; }
  void SetButton(int index, bool down);
  void ClearInput();
  // The end of every backend's PumpEvents: shows the picture posted since the last pump.
  void PresentPosted();

  bool m_open = false;
  bool m_active = false;
  bool m_minimized = false;
  bool m_fullScreen = false;
  bool m_mouseCaptured = false;
  bool m_glWanted = false;
  std::string m_lastError;

 private:
  WindowEventFn m_hook = nullptr;
  void* m_hookUser = nullptr;
  WindowEventFn m_handler = nullptr;
  void* m_handlerUser = nullptr;
  KeyEvent m_keys[kKeyBufferSize];
  int m_keyFirst = 0;
  int m_keyCount = 0;
  bool m_keyOverflow = false;
  uint32_t m_keySequence = 0;
  MouseReading m_mouse;  // the motion gathered and the buttons of the last reading
  // Button changes not yet read, oldest first; when full, the oldest is applied at once.
  static constexpr int kButtonQueueSize = 64;
  struct ButtonChange {
    uint8_t index = 0;
    bool down = false;
  };
  ButtonChange m_buttonChanges[kButtonQueueSize];
  int m_buttonFirst = 0;
  int m_buttonCount = 0;
  uint8_t m_buttonsLatest = 0;  // bit per button: held once every waiting change is applied
  struct Posted {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0, pitchBytes = 0;
    PresentFormat format = PresentFormat::R5G6B5;
  };
  std::mutex m_postLock;
  Posted m_posted, m_showing;
  bool m_postPending = false;
};

// The process's display, chosen in one place: the backend installed by SetDisplay, or the
// SDL2 backend made on first use.
CHostDisplay& Display();
// Installs a backend (tests install a memory display); returns the previous one.
std::unique_ptr<CHostDisplay> SetDisplay(std::unique_ptr<CHostDisplay> display);
std::unique_ptr<CHostDisplay> CreateSdlDisplay();

}  // namespace host
