// Key-name tables: names, codes in both modes, the inverse tables and the last key's character.
#include <set>

#include "DisplayFixture.h"
#include "host/SdlKeyMap.h"

namespace displaytest {
namespace {

TEST(KeyNames, NamesNumbersAndCodesOfBothModes) {
  struct Case {
    int number;
    const char* name;
    int virtualKey;
    int scanCode;
  } cases[] = {
      {1, "escape", 27, 1},           {11, "zero", 48, 11},
      {12, "minus", 255, 12},         {16, "q", 'Q', 16},
      {29, "leftControl", 162, 29},   {50, "m", 'M', 50},
      {83, "numapdDecimal", 110, 83}, {86, "f13", 124, 100},
      {93, "numpadEquals", 255, 141}, {101, "unlabeled", 255, 151},
      {104, "numpadComma", 110, 179}, {117, "erase", 46, 211},
      {121, "control", 17, 29},       {123, "shift", 16, 42},
  };
  // The key number is the engine's own index. It equals the scan code for the first rows, but not
  // later on: f13 is number 86 with scan code 100. Several keys share virtual key 255, so codes
  // alone do not identify a key.
  const KeyNameTable& t = KeyNames();
  for (const Case& c : cases) {
    EXPECT_EQ(KeyName(c.number), c.name);
    EXPECT_EQ(KeyNumber(c.name), c.number) << c.name;
    EXPECT_EQ(t.virtualKeys[c.number], c.virtualKey) << c.name;
    EXPECT_EQ(t.scanCodes[c.number], c.scanCode) << c.name;
  }
  // KeyNumber answers 0 for a name that is not in the table, so 0 must never become the number of
  // a real key.
  EXPECT_EQ(KeyNumber("numpadDecimal"), 0) << "the engine spells it numapdDecimal";
  EXPECT_EQ(KeyNumber("Escape"), 0) << "names compare exactly";
  EXPECT_EQ(KeyName(0), "");
  EXPECT_EQ(KeyName(124), "");
  EXPECT_EQ(t.names.size(), 123u);
  EXPECT_EQ(t.numbers.size(), 123u) << "names are distinct";
}

// Number 29 (leftControl) and number 121 (control) both have scan code 29, and the inverse table
// answers 121. A code that no key has, such as scan code 86, gives 0, although 86 is a valid key
// number.
TEST(KeyNames, SharedCodesMapBackToTheHighestKeyNumber) {
  SetKeyCodeMode(1);
  struct Case {
    int code;
    int number;
  } scan[] = {{29, 121}, {157, 103}, {42, 123}, {56, 122}, {86, 0}, {200, 109}};
  for (const Case& c : scan) EXPECT_EQ(KeyNumberOf(c.code), c.number) << c.code;
  EXPECT_EQ(KeyCodeOf(KeyNumber("alt")), 56);
  // Mode 2 is refused and mode 1 stays, so 29 is still looked up as a scan code on the next lines.
  SetKeyCodeMode(2);
  EXPECT_EQ(GetKeyCodeMode(), 1) << "unknown modes change nothing";
  EXPECT_EQ(KeyNumberOf(29), 121);
  SetKeyCodeMode(0);
  // In mode 0 the same functions work on virtual-key codes. Code 110 belongs to numbers 83 and 104
  // and comes back as 104.
  Case virtualKeys[] = {{110, 104}, {255, 106}, {'A', 30}, {17, 121}, {0, 0}};
  for (const Case& c : virtualKeys) EXPECT_EQ(KeyNumberOf(c.code), c.number) << c.code;
  EXPECT_EQ(KeyCodeOf(KeyNumber("alt")), 18);
}

TEST(KeyNames, EveryKeyOfAPcKeyboardCanComeFromTheHost) {
  std::set<int> reachable;
  // Collects each scan code that the host's map can produce from SDL's scan codes, which lie below
  // 512. A key whose code is not in the set could never be pressed on this host.
  for (int sdl = 0; sdl < 512; ++sdl) reachable.insert(host::DikFromSdlScancode(sdl));
  // The keys of Japanese NEC keyboards (circumflex to unlabeled) have no host scan code.
  std::set<std::string> none = {"circumflex", "at",   "colon", "underline",
                                "kanji",      "stop", "ax",    "unlabeled"};
  for (const auto& [number, name] : KeyNames().names) {
    if (none.count(name)) continue;
    EXPECT_TRUE(reachable.count(KeyNames().scanCodes[number])) << name;
  }
}

using LastKeyChar = DisplayTest;

TEST_F(LastKeyChar, IsTheTypedCharacterInTheCodePageOrZero) {
  OpenWindow(640, 480, kFormatR5G6B5, 0);
  struct Case {
    uint8_t code;
    uint32_t typed;
    int codePage;
    char expected;
  } cases[] = {
      {30, 'a', 1252, 'a'},
      {1, 27, 1252, 0},                             // escape types a control character
      {59, 0, 1252, 0},                             // f1 types nothing
      {3, 0xE9, 1252, static_cast<char>(0xE9)},     // é
      {18, 0x20AC, 1252, static_cast<char>(0x80)},  // the euro sign
      {16, 0x0439, 1251, static_cast<char>(0xE9)},  // й
      {16, 0x0439, 1252, 0},                        // not in the page
      {30, 0x3042, 932, 0},                         // two bytes
      {30, host::CHostDisplay::kSeveralCharacters, 1252, 0},
  };
  for (const Case& c : cases) {
    SetKeyCodePage(c.codePage);
    // The plain and the shifted character are the same here, so the result depends on the code
    // page alone and not on modifiers.
    display->SetKeyLayout(c.code, c.typed, c.typed);
    display->PressKey(c.code);
    display->ReleaseKey(c.code);
    Dispatch();  // the press, then the release
    Dispatch();
    ASSERT_EQ(InputState.lastKey, c.code);
    EXPECT_EQ(GetLastKeyChar(), c.expected) << int(c.code) << " " << c.typed;
  }
  SetKeyCodePage(1252);
}

TEST_F(LastKeyChar, FollowsTheModifiersHeldAtTheCallNotThoseOfThePress) {
  OpenWindow(640, 480, kFormatR5G6B5, 0);
  display->SetKeyLayout(30, 'a', 'A');
  display->PressKey(42);  // left shift, held for the press of a
  display->PressKey(30);
  display->ReleaseKey(30);
  // This one pass handles both presses, which makes 30 the last key. The release of 30 waits for
  // another pass.
  Dispatch();
  ASSERT_EQ(InputState.lastKey, 30);
  EXPECT_EQ(GetLastKeyChar(), 'A');  // a with Shift held
  // No pass runs from here on, so InputState does not change. The character follows the Shift keys
  // because GetLastKeyChar asks the keyboard's state at the moment of the call.
  display->ReleaseKey(42);
  EXPECT_EQ(GetLastKeyChar(), 'a');
  display->PressKey(54);  // right shift, down only after the press
  EXPECT_EQ(GetLastKeyChar(), 'A');
}

TEST_F(LastKeyChar, InVirtualKeyModeTheKeyIsFoundThroughItsNumber) {
  display->SetKeyLayout(30, 'q', 'Q');  // q at the A position (an AZERTY layout)
  SetKeyCodeMode(0);
  // 'A' is now a virtual-key code. It leads to key number 30, then to scan code 30, whose place in
  // the layout set above types q.
  InputState.lastKey = 'A';
  EXPECT_EQ(GetLastKeyChar(), 'q');
}

}  // namespace
}  // namespace displaytest
