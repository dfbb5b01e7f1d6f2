// Key-name tables and the character of the last key.
#include "display/KeyNames.h"

#include "host/Display.h"
#include "host/KeyText.h"
#include "display/InputState.h"

namespace Vorngen {
namespace {

// Turns one constant list of keys into lookup tables between key number, name, virtual-key code
// and scan code, and answers queries from them. The tables are built on first use in one shared
// object, which only the mode switch changes afterwards. Code lookups follow the chosen mode,
// while name lookups do not depend on it. The character of the last key starts from the shared
// input state, is brought to a scan code and passes through the host display and the code page.
struct KeyRow {
  int number;
  const char* name;
  int virtualKey;
  int scanCode;
};

// The names are the engine's own, "numapdDecimal" included.
constexpr KeyRow kKeys[] = {
    {1, "escape", 27, 1},
    {2, "one", 49, 2},
    {3, "two", 50, 3},
    {4, "three", 51, 4},
    {5, "four", 52, 5},
    {6, "five", 53, 6},
    {7, "six", 54, 7},
    {8, "seven", 55, 8},
    {9, "eight", 56, 9},
    {10, "nine", 57, 10},
    {11, "zero", 48, 11},
    {12, "minus", 255, 12},
    {13, "equals", 255, 13},
    {14, "backspace", 8, 14},
    {15, "tab", 9, 15},
    {16, "q", 81, 16},
    {17, "w", 87, 17},
    {18, "e", 69, 18},
    {19, "r", 82, 19},
    {20, "t", 84, 20},
    {21, "y", 89, 21},
    {22, "u", 85, 22},
    {23, "i", 73, 23},
    {24, "o", 79, 24},
    {25, "p", 80, 25},
    {26, "leftBracket", 255, 26},
    {27, "rightBracket", 255, 27},
    {28, "enter", 13, 28},
    {29, "leftControl", 162, 29},
    {30, "a", 65, 30},
    {31, "s", 83, 31},
    {32, "d", 68, 32},
    {33, "f", 70, 33},
    {34, "g", 71, 34},
    {35, "h", 72, 35},
    {36, "j", 74, 36},
    {37, "k", 75, 37},
    {38, "l", 76, 38},
    {39, "semicolon", 255, 39},
    {40, "apostrophe", 255, 40},
    {41, "grave", 255, 41},
    {42, "leftShift", 160, 42},
    {43, "backslash", 255, 43},
    {44, "z", 90, 44},
    {45, "x", 88, 45},
    {46, "c", 67, 46},
    {47, "v", 86, 47},
    {48, "b", 66, 48},
    {49, "n", 78, 49},
    {50, "m", 77, 50},
    {51, "comma", 255, 51},
    {52, "period", 255, 52},
    {53, "slash", 255, 53},
    {54, "rightShift", 161, 54},
    {55, "numpadMultiply", 106, 55},
    {56, "leftAlt", 164, 56},
    {57, "space", 32, 57},
    {58, "capital", 20, 58},
    {59, "f1", 112, 59},
    {60, "f2", 113, 60},
    {61, "f3", 114, 61},
    {62, "f4", 115, 62},
    {63, "f5", 116, 63},
    {64, "f6", 117, 64},
    {65, "f7", 118, 65},
    {66, "f8", 119, 66},
    {67, "f9", 120, 67},
    {68, "f10", 121, 68},
    {69, "numLock", 144, 69},
    {70, "scrollLock", 145, 70},
    {71, "numpadSeven", 103, 71},
    {72, "numpadEight", 104, 72},
    {73, "numpadNine", 105, 73},
    {74, "numpadSubtract", 109, 74},
    {75, "numpadFour", 100, 75},
    {76, "numpadFive", 101, 76},
    {77, "numpadSix", 102, 77},
    {78, "numpadAdd", 107, 78},
    {79, "numpadOne", 97, 79},
    {80, "numpadTwo", 98, 80},
    {81, "numpadThree", 99, 81},
    {82, "numpadZero", 96, 82},
    {83, "numapdDecimal", 110, 83},
    {84, "f11", 122, 87},
    {85, "f12", 123, 88},
    {86, "f13", 124, 100},
    {87, "f14", 125, 101},
    {88, "f15", 126, 102},
    {89, "kana", 255, 112},
    {90, "convert", 255, 121},
    {91, "noConvert", 255, 123},
    {92, "yen", 255, 125},
    {93, "numpadEquals", 255, 141},
    {94, "circumflex", 255, 144},
    {95, "at", 255, 145},
    {96, "colon", 255, 146},
    {97, "underline", 255, 147},
    {98, "kanji", 255, 148},
    {99, "stop", 255, 149},
    {100, "ax", 255, 150},
    {101, "unlabeled", 255, 151},
    {102, "numpadEnter", 108, 156},
    {103, "rightControl", 163, 157},
    {104, "numpadComma", 110, 179},
    {105, "numpadDivide", 111, 181},
    {106, "sysrq", 255, 183},
    {107, "rightAlt", 165, 184},
    {108, "home", 36, 199},
    {109, "up", 38, 200},
    {110, "pageUp", 33, 201},
    {111, "left", 37, 203},
    {112, "right", 39, 205},
    {113, "end", 35, 207},
    {114, "down", 40, 208},
    {115, "pageDown", 34, 209},
    {116, "insert", 45, 210},
    {117, "erase", 46, 211},
    {118, "leftWindows", 91, 219},
    {119, "rightWindows", 92, 220},
    {120, "appMenu", 93, 221},
    {121, "control", 17, 29},
    {122, "alt", 18, 56},
    {123, "shift", 16, 42},
};

KeyNameTable& Table() {
  static KeyNameTable table = [] {
    // Zeroed first, so a code that no key has leads to key number 0.
    KeyNameTable t{};
    for (const KeyRow& row : kKeys) {
      t.virtualKeys[row.number] = row.virtualKey;
      t.scanCodes[row.number] = row.scanCode;
    }
    // Walking upwards, the highest number wins a code that several keys share.
    for (int n = 0; n < kKeyNumberCount; ++n) {
      // The keys without a virtual key share 255, which ends at 106, "sysrq".
      t.virtualKeyInverse[t.virtualKeys[n]] = n;
      // Scan code 42 ends at 123, "shift", rather than at 42, "leftShift".
      t.scanCodeInverse[t.scanCodes[n]] = n;
    }
    t.codes = t.virtualKeys;
    t.inverse = t.virtualKeyInverse;
    t.mode = 0;
    for (const KeyRow& row : kKeys) {
      t.names[row.number] = row.name;
      t.numbers[row.name] = row.number;
    }
    return t;
  }();
  return table;
}

// Read afresh by each GetLastKeyChar call, so a change counts from the next one.
int g_keyCodePage = 1252;

}  // namespace

const KeyNameTable& KeyNames() { return Table(); }

// Both pointers move together, so that the two code lookups stay in the same mode. Codes fetched
// earlier must be fetched again after a switch: key number 84, "f11", is 122 in mode 0 and 87 in
// mode 1.
void SetKeyCodeMode(int mode) {
  KeyNameTable& t = Table();
  if (mode == 0) {
    t.codes = t.virtualKeys;
    t.inverse = t.virtualKeyInverse;
  } else if (mode == 1) {
    t.codes = t.scanCodes;
    t.inverse = t.scanCodeInverse;
  } else {
    return;
  }
  t.mode = mode;
}

int GetKeyCodeMode() { return Table().mode; }

// In mode 0 "minus" and "equals" both give 255 and cannot be told apart; in mode 1 they give 12
// and 13.
int KeyCodeOf(int keyNumber) {
  if (keyNumber < 0 || keyNumber >= kKeyNumberCount) return 0;
  return Table().codes[keyNumber];
}

// Not an exact inverse of KeyCodeOf where keys share a code: in mode 1 key number 29 has code 29,
// but code 29 gives 121.
int KeyNumberOf(int code) {
  if (code < 0 || code >= kKeyCodeCount) return 0;
  return Table().inverse[code];
}

// The static empty string gives the returned reference something lasting to refer to, and find
// adds no entry for an unknown number.
const std::string& KeyName(int keyNumber) {
  static const std::string none;
  const auto& names = Table().names;
  auto it = names.find(keyNumber);
  return it == names.end() ? none : it->second;
}

int KeyNumber(const std::string& name) {
  const auto& numbers = Table().numbers;
  auto it = numbers.find(name);
  return it == numbers.end() ? 0 : it->second;
}

void SetKeyCodePage(int codePage) { g_keyCodePage = codePage; }

// In mode 0 a last key of 65 leads to key number 30, "a", and so to scan code 30; in mode 1 the
// code is used as it is.
char GetLastKeyChar() {
  int last = InputState.lastKey;
  if (last < 0 || last >= kKeyCodeCount) return 0;
  // The host types by DirectInput key code; a virtual key goes there through its key number.
  int scanCode = GetKeyCodeMode() == 1 ? last : Table().scanCodes[Table().virtualKeyInverse[last]];
  // A virtual key that no key has arrives here as scan code 0. The upper bound keeps the cast
  // below from cutting bits off.
  if (scanCode <= 0 || scanCode >= kKeyCodeCount) return 0;
  uint32_t character = host::Display().KeyCharacter(static_cast<uint8_t>(scanCode));
  int value = host::CodePageCharacter(character, g_keyCodePage);
  // Values from 128 to 255 pass and come out negative where char is signed.
  if (value < 32 || value >= 256) return 0;
  return static_cast<char>(value);
}

}  // namespace Vorngen
