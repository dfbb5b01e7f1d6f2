// X11 keyboard map and state read through Xkb; keysyms turned into characters by xkbcommon.
// Kept apart from the SDL backend: the X headers define macros (Expose, KeyPress...) that clash
// with the host's own names.
#include "host/X11Keys.h"

#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <xkbcommon/xkbcommon.h>

namespace host {

CX11Keys::CX11Keys(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  m_display = info.info.x11.display;
}

CX11Keys::~CX11Keys() = default;

void CX11Keys::Note(const SDL_Event& event, uint8_t code) {
  if (event.type == SDL_SYSWMEVENT) {
    const SDL_SysWMmsg* message = event.syswm.msg;
    if (message && message->subsystem == SDL_SYSWM_X11 && message->msg.x11.event.type == KeyPress)
      m_pending = message->msg.x11.event.xkey.keycode;
  } else if (event.type == SDL_KEYDOWN) {
    // A press that the input method swallowed (a dead key) came without its X event: it keeps
    // the keycode seen before, if any.
    if (code && m_pending) m_keycodes[code] = static_cast<uint8_t>(m_pending);
    m_pending = 0;
  }
}

bool CX11Keys::Character(uint8_t code, uint32_t& character) const {
  if (!m_display || !m_keycodes[code]) return false;
  Display* display = static_cast<Display*>(m_display);
  XkbStateRec state;
  if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return false;
  character = 0;
  // As under Windows, Control makes a key type a control character or nothing.
  if (state.mods & ControlMask) return true;
  KeySym symbol = NoSymbol;
  unsigned int consumed = 0;
  if (XkbLookupKeySym(display, m_keycodes[code], XkbBuildCoreState(state.mods, state.group),
                      &consumed, &symbol))
    character = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(symbol));
  return true;
}

}  // namespace host
