// Characters of keys on X11 for the SDL backend: the X keycode of each key pressed, and what it
// types under the X server's keyboard map and state at the moment of asking.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace host {

class CX11Keys {
 public:
  // Inactive unless the window is on X11, where the display has SDL deliver the X events too.
  explicit CX11Keys(SDL_Window* window);
  ~CX11Keys();
  CX11Keys(const CX11Keys&) = delete;
  CX11Keys& operator=(const CX11Keys&) = delete;

  bool IsActive() const { return m_display != nullptr; }
  // Every event, in the order SDL delivers them: an X key press comes just before the key-down
  // that SDL makes of it, which then receives its keycode (code 0: a key we do not map).
  void Note(const SDL_Event& event, uint8_t code);
  // The character of the key (see CHostDisplay::KeyCharacter); false when no press of it was
  // seen or the server does not answer.
  bool Character(uint8_t code, uint32_t& character) const;

 private:
  void* m_display = nullptr;  // the X Display of the window
  unsigned m_pending = 0;     // keycode of the X key press not yet claimed by a key-down
  uint8_t m_keycodes[256] = {};
};

}  // namespace host
