// Memory display: a window without a screen, for tests. Events and input are scripted; each
// present keeps a copy of the frame.
#pragma once

#include <deque>

#include "host/Display.h"
#include "host/GlContext.h"

namespace host {

class CMemoryDisplay : public CHostDisplay {
 public:
  struct Frame {
    int width = 0;
    int height = 0;
    PresentFormat format = PresentFormat::R5G6B5;
    std::vector<uint8_t> pixels;  // rows top first, width x bytes per pixel each
    uint32_t Pixel(int x, int y) const;
  };

  CMemoryDisplay();
  ~CMemoryDisplay() override;

  bool Open(const char* title, int width, int height, bool fullScreen) override;
  void Close() override;
  void SetTitle(const char* title) override { m_title = title ? title : ""; }
  void ShowCursor(bool show) override { m_cursorShown = show; }
  ClientRect GetClientRect() const override { return m_client; }
  int DesktopBitsPerPixel() const override { return m_desktopBits; }
  void DesktopSize(int& width, int& height) const override {
    width = m_workArea.right - m_workArea.left;
    height = m_workArea.bottom - m_workArea.top;
  }
  std::string WindowTitle() const override { return m_title; }
  void PumpEvents() override;
  bool Present(const void* pixels, int width, int height, int pitchBytes,
               PresentFormat format) override;
  // Presents the whole frame, keeping the changes told with it (see LastChanges).
  bool PresentChanged(const void* pixels, int width, int height, int pitchBytes,
                      PresentFormat format, const FrameChanges& changes) override;
  // Keeps the pixels drawn as the last picture, cut to the client area, in format X8R8G8B8.
  bool DrawPicture(const uint32_t* pixels, int width, int height, int pitchBytes) override;
  std::vector<InputDeviceInfo> InputDevices() const override { return m_devices; }
  void SetMouseCaptured(bool captured) override { m_mouseCaptured = captured; }
  void MovePointer(int x, int y) override {
    m_pointerX = x;
    m_pointerY = y;
    ++m_pointerMoves;
  }
  // Where the last MovePointer put the pointer, and how many there were.
  int PointerX() const { return m_pointerX; }
  int PointerY() const { return m_pointerY; }
  int PointerMoves() const { return m_pointerMoves; }

  // Script: window events are delivered at the next pump, in order. Activation and
  // minimisation change the window's state when they are delivered.
  void PostEvent(const WindowEvent& event) { m_pending.push_back(event); }
  void PostEvent(WindowEventKind kind);
  // Script: input reaches the devices at once.
  void PressKey(uint8_t code);
  void ReleaseKey(uint8_t code);
  // Script: the keyboard layout. A key types `plain`, or `shifted` while a Shift key (42, 54)
  // is held; keys without a layout type nothing.
  void SetKeyLayout(uint8_t code, uint32_t plain, uint32_t shifted);
  uint32_t KeyCharacter(uint8_t code) const override;
  void MoveMouse(int dx, int dy) { AddMouseMotion(dx, dy); }
  void TurnWheel(int steps) { AddWheelSteps(steps); }
  void SetMouseButton(int index, bool down) { SetButton(index, down); }
  void SetInputDevices(std::vector<InputDeviceInfo> devices) { m_devices = std::move(devices); }
  void SetDesktopBitsPerPixel(int bits) { m_desktopBits = bits; }
  void SetWorkArea(const ClientRect& area) { m_workArea = area; }
  // Script: the context offered as the window's (an offscreen one); null offers none.
  void SetGlContext(std::unique_ptr<CGlContext> context) { m_gl = std::move(context); }
  CGlContext* GlContext() override { return m_gl.get(); }

  const std::string& Title() const { return m_title; }
  bool CursorShown() const { return m_cursorShown; }
  int OpenCount() const { return m_openCount; }
  int PresentCount() const { return m_presentCount; }
  const Frame& LastFrame() const { return m_frame; }
  // The spans told with the last frame, one per row, and their source; none: told nothing.
  const std::vector<RowSpan>& LastChanges() const { return m_changes; }
  uint64_t LastChangesSource() const { return m_changesSource; }
  int PictureCount() const { return m_pictureCount; }
  const Frame& LastPicture() const { return m_picture; }

 private:
  std::string m_title;
  bool m_cursorShown = true;
  int m_pointerX = 0;
  int m_pointerY = 0;
  int m_pointerMoves = 0;
  int m_desktopBits = 32;
  int m_openCount = 0;
  int m_presentCount = 0;
  ClientRect m_workArea{0, 0, 1920, 1080};
  ClientRect m_client;
  std::deque<WindowEvent> m_pending;
  std::vector<InputDeviceInfo> m_devices;
  Frame m_frame;
  std::vector<RowSpan> m_changes;
  uint64_t m_changesSource = 0;
  int m_pictureCount = 0;
  Frame m_picture;
  std::unique_ptr<CGlContext> m_gl;
  bool m_held[256] = {};
  uint32_t m_plain[256] = {};
  uint32_t m_shifted[256] = {};
};

}  // namespace host
