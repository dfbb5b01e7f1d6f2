// Windows-1252 case tables and case-insensitive comparisons.
#include "host/CodePage.h"

#include <array>
#include <cstdint>

namespace host {
namespace {

// Builds both case tables at compile time from the identity mapping, then overwrites the letter
// pairs, so a byte without a partner maps to itself. The conversions and comparisons are plain
// lookups in them, the comparisons through upper case only.
struct CaseTables {
  std::array<uint8_t, 256> upper{};
  std::array<uint8_t, 256> lower{};
  constexpr CaseTables() {
    for (int i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<uint8_t>(i);
    auto pair = [this](int low, int up) {
      upper[low] = static_cast<uint8_t>(up);
      lower[up] = static_cast<uint8_t>(low);
    };
    for (int c = 'a'; c <= 'z'; ++c) pair(c, c - 0x20);
    // 0xE9 pairs with 0xC9, but 0xF7 and 0xD7 are the division and multiplication signs, not
    // letters.
    for (int c = 0xE0; c <= 0xFE; ++c)
      if (c != 0xF7) pair(c, c - 0x20);
    pair(0x9A, 0x8A);
    pair(0x9C, 0x8C);
    pair(0x9E, 0x8E);
    pair(0xFF, 0x9F);
  }
};

constexpr CaseTables kTables;

// The cast matters where char is signed: 0xE9 would otherwise index at -23.
inline uint8_t Up(char c) { return kTables.upper[static_cast<uint8_t>(c)]; }

}  // namespace

char ToUpper1252(char c) { return static_cast<char>(Up(c)); }

char ToLower1252(char c) { return static_cast<char>(kTables.lower[static_cast<uint8_t>(c)]); }

std::string ToUpper1252(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToUpper1252(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Up(a[i]) != Up(b[i])) return false;
  return true;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int d = static_cast<int>(Up(a[i])) - static_cast<int>(Up(b[i]));
    if (d != 0) return d;
  }
  // Equal over the shared length, the shorter text sorts first: "AB" comes before "abc".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace host
