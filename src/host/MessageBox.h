// Message boxes: an SDL dialog when a display is present, otherwise logged with a default answer.
#pragma once

#include <string>

namespace host {

constexpr int MB_OK = 0;
constexpr int MB_OKCANCEL = 1;
constexpr int MB_YESNO = 4;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class IMessageBoxBackend {
 public:
  virtual ~IMessageBoxBackend() = default;
  virtual int Show(const std::string& title, const std::string& text, int buttons,
                   int defaultAnswer) = 0;
};

// Writes title and text to the debugger channel and answers defaultAnswer (or the first button
// when defaultAnswer is not one of the buttons).
class CHeadlessMessageBox : public IMessageBoxBackend {
 public:
  int Show(const std::string& title, const std::string& text, int buttons,
           int defaultAnswer) override;
};

// SDL_ShowMessageBox; falls back to the headless answer when SDL cannot show it.
class CSdlMessageBox : public IMessageBoxBackend {
 public:
  int Show(const std::string& title, const std::string& text, int buttons,
           int defaultAnswer) override;
};

// True when no dialog can be shown: SDL_VIDEODRIVER is "dummy" or neither DISPLAY nor
// WAYLAND_DISPLAY is set (arguments are the variables' values, null when unset).
bool IsHeadless(const char* videoDriver, const char* display, const char* waylandDisplay);

// Installs the backend ShowMessageBox uses; null restores the automatic choice.
// Returns the previously installed backend.
IMessageBoxBackend* SetMessageBoxBackend(IMessageBoxBackend* backend);

// True when ShowMessageBox puts a dialog in front of someone (an installed backend, or an SDL
// dialog on a display), false when it only logs.
bool HasMessageBoxDisplay();

// Buttons: MB_OK, MB_OKCANCEL, MB_YESNO. Returns IDOK, IDCANCEL, IDYES or IDNO.
int ShowMessageBox(const std::string& title, const std::string& text, int buttons,
                   int defaultAnswer);

}  // namespace host

using host::ShowMessageBox;
