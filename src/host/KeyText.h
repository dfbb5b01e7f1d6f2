// Characters of typed keys in a Windows code page.
#pragma once

#include <cstdint>

namespace host {

// The encoding of a Unicode code point in a Windows code page (1252, 1251, 1250, 932...): a
// single byte as 0..255, two bytes as first * 256 + second, 0 when the page has no such
// character or the code point is 0.
int CodePageCharacter(uint32_t codePoint, int codePage);

}  // namespace host
