// Test helper: a second client of the X server ($DISPLAY), doing to the program's window what a
// window manager, another program or the user would: finding it by name, asking it to close,
// destroying it, sending it keys and mouse buttons. X errors (a window gone meanwhile) do not end
// the process: unless the process has an X error handler of its own, they are ignored.
#pragma once

#include <string>

namespace testsupport {

class XClient {
 public:
  XClient();  // IsOpen() false when no X server answers
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool IsOpen() const { return m_display != nullptr; }
  // The first window of the tree named `title`, or 0.
  unsigned long FindWindow(const std::string& title) const;
  // Waits up to timeoutMs, looking every millisecond, for a window named `title`; 0 when none.
  unsigned long WaitForWindow(const std::string& title, int timeoutMs) const;
  bool IsMapped(unsigned long window) const;  // mapped, and its parents too
  // What a window manager sends when the user closes the window: WM_PROTOCOLS with
  // WM_DELETE_WINDOW.
  void RequestClose(unsigned long window) const;
  void Destroy(unsigned long window) const;
  // A button event (1 left, 2 middle, 3 right) at (x, y) of the window.
  void SendButton(unsigned long window, int button, bool press, int x, int y) const;
  // Puts the pointer at (x, y) of the window, as a tablet or a remote desktop moves it.
  void WarpPointer(unsigned long window, int x, int y) const;
  // A key event of the key that types the X keysym.
  void SendKey(unsigned long window, unsigned long keysym, bool press) const;
  // Locks the modifiers of the mask (Shift, Lock, Control bits) and unlocks the others of these.
  void LockModifiers(unsigned mask) const;
  void Sync() const;

 private:
  void* m_display = nullptr;
};

}  // namespace testsupport
