// The argument texts of the game's and the HUD's string commands, read as the C scanf
// conversions read them, with the flag and colour conventions the commands share.
#pragma once

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace Vorngen {

// Once one conversion fails, the later ones fail too and their values keep their defaults.
class CArgReader {
 public:
  explicit CArgReader(const char* text) : m_p(text ? text : "") {}
  // "%d": blanks, then a signed decimal number (kept within int).
  bool Int(int& out) {
    if (m_failed) return false;
    SkipBlanks();
    char* end = nullptr;
    const long value = std::strtol(m_p, &end, 10);
    if (end == m_p) return Fail();
    out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    m_p = end;
    return true;
  }
  // Reads every part in order; each one missing keeps the value it had.
  template <class... Out>
  void Ints(Out&... out) {
    (Int(out), ...);
  }
  // "%s": blanks, then a word up to the next blank.
  bool Word(std::string& out) {
    if (m_failed) return false;
    SkipBlanks();
    const char* start = m_p;
    while (*m_p && !std::isspace(static_cast<unsigned char>(*m_p))) ++m_p;
    if (m_p == start) return Fail();
    out.assign(start, m_p);
    return true;
  }
  // Literal text of a format: a blank matches any run of blanks, other characters themselves.
  bool Literal(const char* text) {
    if (m_failed) return false;
    for (; *text; ++text) {
      if (*text == ' ') {
        SkipBlanks();
      } else if (*m_p == *text) {
        ++m_p;
      } else {
        return Fail();
      }
    }
    return true;
  }

 private:
  void SkipBlanks() {
    while (std::isspace(static_cast<unsigned char>(*m_p))) ++m_p;
  }
  bool Fail() {
    m_failed = true;
    return false;
  }
  const char* m_p;
  bool m_failed = false;
};

// A flag given as text is on when its first character is '1'.
inline bool FlagOn(const char* args) { return args && args[0] == '1'; }

// Each component above 255, read unsigned (so a negative one too), becomes 255.
inline uint32_t ColorComponent(int value) {
  const auto u = static_cast<uint32_t>(value);
  return u > 255 ? 255 : u;
}

// A x 2^24 + R x 2^16 + G x 2^8 + B, each part through ColourComponent.
inline uint32_t PackColor(int r, int g, int b, int a) {
  return ColorComponent(a) << 24 | ColorComponent(r) << 16 | ColorComponent(g) << 8 |
         ColorComponent(b);
}

}  // namespace Vorngen
