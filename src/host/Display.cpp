// Host display: the window placement, event delivery, the keyboard buffer and the mouse
// accumulator shared by the backends, and the choice of the process's backend.
#include "host/Display.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace host {

// Holds what the backends share. Window events go through the hook to the handler; key and button
// changes wait in ring buffers until a reading takes them; a posted picture waits under its own
// lock until PresentPosted shows it. Backends feed the input and window state through the
// protected methods, and one mutex guards the choice of the process's backend.
ClientRect KeepInsideWorkArea(const ClientRect& client, const ClientRect& workArea,
                              const WindowBorders& borders) {
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  // The right limit is applied first and the left one last, so the left wins when both cannot
  // hold. With a work area of 0 to 1920, borders of 8 and a width of 800, a left of 1500 becomes
  // 1112.
  const int left = std::max(std::min(client.left, workArea.right - borders.right - width),
                            workArea.left + borders.left);
  const int top = std::max(std::min(client.top, workArea.bottom - borders.bottom - height),
                           workArea.top + borders.top);
  return {left, top, left + width, top + height};
}

CHostDisplay::CHostDisplay() = default;
CHostDisplay::~CHostDisplay() = default;

void CHostDisplay::PostPresent(const void* pixels, int width, int height, int pitchBytes,
                               PresentFormat format) {
  if (!pixels || width <= 0 || height <= 0) return;
  const size_t row = size_t(width) * (format == PresentFormat::R5G6B5 ? 2 : 4);
  std::lock_guard<std::mutex> lock(m_postLock);
  m_posted.pixels.resize(row * size_t(height));
  // Rows are packed without padding, whatever the source pitch. The signed offset lets a negative
  // pitch step backwards from the first row, so the copy is top-down and its pitch positive.
  for (int y = 0; y < height; ++y)
    std::memcpy(m_posted.pixels.data() + row * size_t(y),
                static_cast<const uint8_t*>(pixels) + intptr_t(y) * pitchBytes, row);
  m_posted.width = width;
  m_posted.height = height;
  m_posted.pitchBytes = static_cast<int>(row);
  m_posted.format = format;
  m_postPending = true;
}

void CHostDisplay::PresentPosted() {
  {
    std::lock_guard<std::mutex> lock(m_postLock);
    if (!m_postPending) return;
    // Swapping hands over the picture without copying and gives the old buffer back for the next
    // post. Present then runs outside the lock, so a posting thread does not wait for the
    // rendering.
    std::swap(m_posted, m_showing);
    m_postPending = false;
  }
  Present(m_showing.pixels.data(), m_showing.width, m_showing.height, m_showing.pitchBytes,
          m_showing.format);
}

void CHostDisplay::SetEventHook(WindowEventFn hook, void* user) {
  m_hook = hook;
  m_hookUser = user;
}

void CHostDisplay::SetEventHandler(WindowEventFn handler, void* user) {
  m_handler = handler;
  m_handlerUser = user;
}

void CHostDisplay::Deliver(const WindowEvent& event) {
  if (m_hook && !m_hook(event, m_hookUser)) return;
  if (m_handler) m_handler(event, m_handlerUser);
}

void CHostDisplay::SetActive(bool active) {
  if (m_active == active) return;
  m_active = active;
  WindowEvent event;
  event.kind = active ? WindowEventKind::Activate : WindowEventKind::Deactivate;
  Deliver(event);
}

void CHostDisplay::SetMinimized(bool minimized, int width, int height) {
  m_minimized = minimized;
  WindowEvent event;
  event.kind = WindowEventKind::Size;
  event.width = width;
  event.height = height;
  event.minimized = minimized;
  Deliver(event);
}

void CHostDisplay::PushKey(uint8_t code, bool pressed) {
  // A full buffer drops the new event, not the oldest, and the sequence does not advance for it.
  if (m_keyCount == kKeyBufferSize) {
    m_keyOverflow = true;
    return;
  }
  // The slot wraps round: with the first event at 250 and 10 waiting, the new one goes to slot 4.
  KeyEvent& event = m_keys[(m_keyFirst + m_keyCount) % kKeyBufferSize];
  event.code = code;
  event.data = pressed ? 0x80 : 0;
  event.sequence = m_keySequence++;
  ++m_keyCount;
}

int CHostDisplay::ReadKeyEvents(KeyEvent* events, int max) {
  bool changed[256] = {};
  int count = 0;
  while (count < max && m_keyCount > 0) {
    const KeyEvent& event = m_keys[m_keyFirst];
    // For press A, press B, release A, this reading returns the two presses and the next one the
    // release.
    if (changed[event.code]) break;  // the rest waits for the next reading
    changed[event.code] = true;
    events[count++] = event;
    m_keyFirst = (m_keyFirst + 1) % kKeyBufferSize;
    --m_keyCount;
  }
  return count;
}

bool CHostDisplay::KeyBufferOverflowed() {
  bool overflow = m_keyOverflow;
  m_keyOverflow = false;
  return overflow;
}

MouseReading CHostDisplay::ReadMouse() {
  uint8_t changed = 0;
  while (m_buttonCount > 0) {
    const ButtonChange& change = m_buttonChanges[m_buttonFirst];
    const uint8_t bit = static_cast<uint8_t>(1u << change.index);
    if (changed & bit) break;  // the rest waits for the next reading
    changed |= bit;
    m_mouse.buttons[change.index] = change.down ? 0x80 : 0;
    m_buttonFirst = (m_buttonFirst + 1) % kButtonQueueSize;
    --m_buttonCount;
  }
  // Copied before the motion is zeroed; the buttons stay in m_mouse as the base for the next
  // reading.
  MouseReading reading = m_mouse;
  DiscardMouseMotion();
  return reading;
}

void CHostDisplay::SetButton(int index, bool down) {
  if (index < 0 || index >= 4) return;
  const uint8_t bit = static_cast<uint8_t>(1u << index);
  // Compared with the latest state, not with m_mouse, which lags behind while changes wait. A
  // repeated press therefore queues nothing.
  if (((m_buttonsLatest & bit) != 0) == down) return;
  m_buttonsLatest = static_cast<uint8_t>(down ? m_buttonsLatest | bit : m_buttonsLatest & ~bit);
  // Applying the oldest change to m_mouse before dropping it keeps the final button state right,
  // though a reading may then miss a short press.
  if (m_buttonCount == kButtonQueueSize) {
    const ButtonChange& oldest = m_buttonChanges[m_buttonFirst];
    m_mouse.buttons[oldest.index] = oldest.down ? 0x80 : 0;
    m_buttonFirst = (m_buttonFirst + 1) % kButtonQueueSize;
    --m_buttonCount;
  }
  ButtonChange& change = m_buttonChanges[(m_buttonFirst + m_buttonCount) % kButtonQueueSize];
  change.index = static_cast<uint8_t>(index);
  change.down = down;
  ++m_buttonCount;
}

// Forgets held buttons without queuing releases, so a later press counts as a new change. The key
// overflow flag and the sequence number carry on.
void CHostDisplay::ClearInput() {
  m_keyFirst = m_keyCount = 0;
  m_mouse = MouseReading();
  m_buttonFirst = m_buttonCount = 0;
  m_buttonsLatest = 0;
}

namespace {
std::mutex g_displayMutex;
std::unique_ptr<CHostDisplay> g_display;
}  // namespace

CHostDisplay& Display() {
  // Held across the creation, so two threads calling first cannot make two backends. The returned
  // reference lasts only as long as the installed backend does.
  std::lock_guard<std::mutex> lock(g_displayMutex);
  if (!g_display) g_display = CreateSdlDisplay();
  return *g_display;
}

std::unique_ptr<CHostDisplay> SetDisplay(std::unique_ptr<CHostDisplay> display) {
  std::lock_guard<std::mutex> lock(g_displayMutex);
  // After the swap the parameter holds the previous backend, which passes to the caller, or null
  // when there was none. Installing null makes the next Display call create the SDL backend.
  std::swap(g_display, display);
  return display;
}

}  // namespace host
