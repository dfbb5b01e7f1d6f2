// The SDL window on X11 as the server sees it: whether it still exists, since another client may
// destroy it, and X protocol errors, which Xlib's own handler answers by ending the process,
// written on stderr and survived instead.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace host {

class CX11Window {
 public:
  // The process's X error handler, installed once and kept for the life of the process (errors
  // come late, down to XCloseDisplay). Installed before SDL opens its X display, so that SDL
  // takes it as the handler it passes errors on to and puts back when its video ends (in
  // place of Xlib's own, which ends the process).
  static void InstallErrorHandler();
  // Inactive unless the window is on X11; the first active one installs the error handler if
  // it is not yet. The window's X window is taken now: SDL makes a new one when a renderer
  // needs another kind of window, so this comes after the renderer.
  explicit CX11Window(SDL_Window* window);
  ~CX11Window();
  CX11Window(const CX11Window&) = delete;
  CX11Window& operator=(const CX11Window&) = delete;

  bool IsActive() const { return m_display != nullptr; }
  // Every X event SDL delivers (SDL_SYSWMEVENT): a DestroyNotify of the window marks it lost.
  void Note(const SDL_Event& event);
  // Asks the server (a round trip): false, and the window marked lost, when it is gone.
  bool CheckExists();
  // The window is gone: destroyed by another client, or an X error named it.
  bool IsLost() const;
  // Before SDL destroys a lost window: SDL may still think it mapped and wait for its unmapping,
  // which never comes; an unmapping of the window put at the head of the event queue ends that
  // wait (and is ignored otherwise).
  void EndWaitsForUnmapping();

 private:
  void* m_display = nullptr;  // the X Display of the window
  unsigned long m_window = 0;
  bool m_lost = false;
};

}  // namespace host
