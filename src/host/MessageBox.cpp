// Message-box backends (headless and SDL2) and the choice between them.
#include "host/MessageBox.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "host/DebugOutput.h"

namespace host {
namespace {

// Routes a message box to an installed backend, to an SDL dialog or to the debug log, and gives
// back the id of a button. ShowMessageBox looks at the installed pointer first and reads the
// environment only when it is null. Both backends here take their buttons and default from
// ButtonsOf and ValidAnswer, so a wrong default is corrected the same way in each. The pointer is
// not owned: nothing here deletes it, so whoever installs a backend keeps it alive while it can
// still be called.
std::atomic<IMessageBoxBackend*> g_backend{nullptr};

struct ButtonSet {
  int first;
  int second;  // 0 when there is one button
};

ButtonSet ButtonsOf(int buttons) {
  switch (buttons) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    default:
      return {IDOK, 0};
  }
}

// An answer outside the set becomes the first button: MB_YESNO with IDOK gives IDYES. Testing
// set.second first keeps an answer of 0 from matching the missing second button of MB_OK.
int ValidAnswer(int buttons, int answer) {
  ButtonSet set = ButtonsOf(buttons);
  if (answer == set.first || (set.second && answer == set.second)) return answer;
  return set.first;
}

}  // namespace

int CHeadlessMessageBox::Show(const std::string& title, const std::string& text, int buttons,
                              int defaultAnswer) {
  std::string line = "[" + title + "] " + text;
  if (line.empty() || line.back() != '\n') line += '\n';
  OutputDebugText(line.c_str());
  return ValidAnswer(buttons, defaultAnswer);
}

int CSdlMessageBox::Show(const std::string& title, const std::string& text, int buttons,
                         int defaultAnswer) {
  ButtonSet set = ButtonsOf(buttons);
  int answer = ValidAnswer(buttons, defaultAnswer);
  // Indexed by button id; eight entries reach up to IDNO, which is 7.
  const char* names[8] = {};
  names[IDOK] = "OK";
  names[IDCANCEL] = "Annuler";
  names[IDYES] = "Oui";
  names[IDNO] = "Non";
  SDL_MessageBoxButtonData data[2] = {};
  int count = 0;
  for (int id : {set.first, set.second}) {
    if (!id) continue;
    SDL_MessageBoxButtonData& b = data[count++];
    b.buttonid = id;
    b.text = names[id];
    if (id == answer) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // Escape goes to the last button (Cancel or No), or to OK when it stands alone, which then
    // carries both key flags.
    if (id == (set.second ? set.second : set.first))
      b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  }
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION;
  box.title = title.c_str();
  box.message = text.c_str();
  box.numbuttons = count;
  box.buttons = data;
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0)
    return CHeadlessMessageBox().Show(title, text, buttons, defaultAnswer);
  if (pressed < 0) return set.second ? set.second : set.first;  // closed without a choice
  return pressed;
}

bool IsHeadless(const char* videoDriver, const char* display, const char* waylandDisplay) {
  // The dummy driver counts as headless even when a display variable is set.
  if (videoDriver && std::strcmp(videoDriver, "dummy") == 0) return true;
  // A variable that is set but empty counts as unset.
  bool hasDisplay = (display && *display) || (waylandDisplay && *waylandDisplay);
  return !hasDisplay;
}

IMessageBoxBackend* SetMessageBoxBackend(IMessageBoxBackend* backend) {
  return g_backend.exchange(backend);
}

bool HasMessageBoxDisplay() {
  return g_backend.load() || !IsHeadless(std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"),
                                         std::getenv("WAYLAND_DISPLAY"));
}

int ShowMessageBox(const std::string& title, const std::string& text, int buttons,
                   int defaultAnswer) {
  // Loaded once into a local, so the null test and the call see the same pointer even if another
  // thread swaps the backend.
  if (IMessageBoxBackend* backend = g_backend.load())
    return backend->Show(title, text, buttons, defaultAnswer);
  if (!HasMessageBoxDisplay())
    return CHeadlessMessageBox().Show(title, text, buttons, defaultAnswer);
  return CSdlMessageBox().Show(title, text, buttons, defaultAnswer);
}

}  // namespace host
