// Key-name tables: the engine's key numbers 1 to 123 with their names, Windows virtual-key
// codes and DirectInput scan codes, the code mode in use, and the character of the last key.
#pragma once

#include <map>
#include <string>

namespace Vorngen {

constexpr int kKeyNumberCount = 124;  // numbers 0 (no key) to 123
constexpr int kKeyCodeCount = 256;
constexpr int kNoVirtualKey = 255;

struct KeyNameTable {
  int virtualKeys[kKeyNumberCount];      // key number -> virtual-key code (255: none)
  int scanCodes[kKeyNumberCount];        // key number -> DirectInput key code
  int virtualKeyInverse[kKeyCodeCount];  // code -> key number (0: no key)
  int scanCodeInverse[kKeyCodeCount];
  const int* codes;                    // the table in use: virtualKeys or scanCodes
  const int* inverse;                  // its inverse
  int mode;                            // 0 virtual keys, 1 scan codes
  std::map<int, std::string> names;    // key number -> name
  std::map<std::string, int> numbers;  // name -> key number (exact names)
};

// The tables, built once.
const KeyNameTable& KeyNames();

// 0 selects the virtual-key codes, 1 the scan codes; any other value changes nothing.
void SetKeyCodeMode(int mode);
int GetKeyCodeMode();

// The code under which the key states hold a key number (0 for numbers outside the table).
int KeyCodeOf(int keyNumber);
// The key number of a code in the present mode (0 when no key has it).
int KeyNumberOf(int code);
// "" for numbers without a name; 0 for unknown names.
const std::string& KeyName(int keyNumber);
int KeyNumber(const std::string& name);

// The code page in which GetLastKeyChar answers (the language's; 1252 until set).
void SetKeyCodePage(int codePage);
// The character the last key event's key types with the keyboard state of the moment of the
// call (not that of the press), or 0 for none, for a control character and for a character of
// two bytes.
char GetLastKeyChar();

}  // namespace Vorngen
