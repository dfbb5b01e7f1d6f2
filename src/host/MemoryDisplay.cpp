// Memory display backend.
#include "host/MemoryDisplay.h"

#include <cstring>

namespace host {

// Plays the part of a window in memory: presented frames and drawn pictures are copied into packed
// buffers and counted, so they can be read back pixel by pixel. Both kinds of drawing are refused
// unless Open has succeeded and Close has not followed. Posted events wait in a queue until
// PumpEvents turns them into state changes or deliveries, while key presses go straight to PushKey
// and the held table that KeyCharacter consults. Pixel itself gives the raw value in the frame's
// own format, and 0 outside it.
uint32_t CMemoryDisplay::Frame::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  size_t bytes = format == PresentFormat::R5G6B5 ? 2 : 4;
  size_t at = (static_cast<size_t>(y) * width + x) * bytes;
  uint32_t value = 0;
  std::memcpy(&value, pixels.data() + at, bytes);
  return value;
}

CMemoryDisplay::CMemoryDisplay()
    : m_devices{{InputDeviceKind::Keyboard, "Keyboard"}, {InputDeviceKind::Mouse, "Mouse"}} {}

CMemoryDisplay::~CMemoryDisplay() = default;

bool CMemoryDisplay::Open(const char* title, int width, int height, bool fullScreen) {
  if (width <= 0 || height <= 0) {
    m_lastError = "invalid window size";
    return false;
  }
  m_title = title ? title : "";
  // Opening again while already open keeps the present active state, so a deactivated window stays
  // inactive.
  if (!m_open) m_active = true;
  m_open = true;
  m_fullScreen = fullScreen;
  ++m_openCount;
  if (fullScreen) {
    m_client = m_workArea;  // the desktop, which the scaled picture covers
    // Right and bottom are kept, so a work area from y 30 to 1080 gives a client height of 1080,
    // not 1050.
    m_client.left = m_client.top = 0;
  } else {
    const int left = m_workArea.left + 40, top = m_workArea.top + 40;
    m_client = KeepInsideWorkArea({left, top, left + width, top + height}, m_workArea, {});
  }
  return true;
}

void CMemoryDisplay::Close() {
  m_open = false;
  m_active = false;
  // Events still queued are dropped and cannot reach a later Open.
  m_pending.clear();
  ClearInput();
}

void CMemoryDisplay::PostEvent(WindowEventKind kind) {
  WindowEvent event;
  event.kind = kind;
  PostEvent(event);
}

void CMemoryDisplay::PumpEvents() {
  while (!m_pending.empty()) {
    // The event is copied and removed before it is handled, so handling that reaches Close, which
    // clears the queue, leaves this copy and the loop intact.
    WindowEvent event = m_pending.front();
    m_pending.pop_front();
    switch (event.kind) {
      case WindowEventKind::Activate:
      case WindowEventKind::Deactivate:
        SetActive(event.kind == WindowEventKind::Activate);
        break;
      case WindowEventKind::Size:
        SetMinimized(event.minimized, event.width, event.height);
        break;
      default:
        Deliver(event);
        break;
    }
  }
  PresentPosted();
}

bool CMemoryDisplay::PresentChanged(const void* pixels, int width, int height, int pitchBytes,
                                    PresentFormat format, const FrameChanges& changes) {
  if (!Present(pixels, width, height, pitchBytes, format)) return false;
  // Present has just cleared the change record, so it is filled only afterwards; rows must hold
  // one entry for each of the height rows. The whole image is copied whatever the entries say.
  if (changes.rows) m_changes.assign(changes.rows, changes.rows + height);
  m_changesSource = changes.rows ? changes.source : 0;
  return true;
}

bool CMemoryDisplay::Present(const void* pixels, int width, int height, int pitchBytes,
                             PresentFormat format) {
  if (!m_open || !pixels || width <= 0 || height <= 0) return false;
  m_changes.clear();
  m_changesSource = 0;
  size_t rowBytes = static_cast<size_t>(width) * (format == PresentFormat::R5G6B5 ? 2 : 4);
  m_frame.width = width;
  m_frame.height = height;
  m_frame.format = format;
  m_frame.pixels.resize(rowBytes * height);
  const uint8_t* row = static_cast<const uint8_t*>(pixels);
  // The source advances by its pitch but the copy is packed: a 3-pixel R5G6B5 row with a pitch of
  // 8 keeps 6 bytes and skips 2.
  for (int y = 0; y < height; ++y, row += pitchBytes)
    std::memcpy(m_frame.pixels.data() + rowBytes * y, row, rowBytes);
  ++m_presentCount;
  return true;
}

bool CMemoryDisplay::DrawPicture(const uint32_t* pixels, int width, int height, int pitchBytes) {
  if (!m_open || !pixels || width <= 0 || height <= 0) return false;
  // A picture larger than the client area is cut at the right and bottom, not scaled; the rows are
  // still stepped by the caller's full pitch.
  width = std::min(width, m_client.right - m_client.left);
  height = std::min(height, m_client.bottom - m_client.top);
  m_picture.width = width;
  m_picture.height = height;
  m_picture.format = PresentFormat::X8R8G8B8;
  m_picture.pixels.resize(static_cast<size_t>(width) * height * 4);
  const uint8_t* row = reinterpret_cast<const uint8_t*>(pixels);
  for (int y = 0; y < height; ++y, row += pitchBytes)
    std::memcpy(m_picture.pixels.data() + static_cast<size_t>(width) * 4 * y, row,
                static_cast<size_t>(width) * 4);
  ++m_pictureCount;
  return true;
}

void CMemoryDisplay::PressKey(uint8_t code) {
  // The key is pushed before the held table changes, here and in ReleaseKey.
  PushKey(code, true);
  m_held[code] = true;
}

void CMemoryDisplay::ReleaseKey(uint8_t code) {
  PushKey(code, false);
  m_held[code] = false;
}

void CMemoryDisplay::SetKeyLayout(uint8_t code, uint32_t plain, uint32_t shifted) {
  m_plain[code] = plain;
  m_shifted[code] = shifted;
}

uint32_t CMemoryDisplay::KeyCharacter(uint8_t code) const {
  // Either of the codes 42 and 54 being held selects the shifted table; other held keys make no
  // difference.
  return m_held[42] || m_held[54] ? m_shifted[code] : m_plain[code];
}

}  // namespace host
