// Code-page encoding of single characters through iconv.
#include "host/KeyText.h"

#include <iconv.h>

#include <cstdio>

namespace host {

// Encodes one code point by passing its four UTF-32LE bytes through an iconv converter opened for
// this call, then packs the one or two bytes produced into an int.
int CodePageCharacter(uint32_t codePoint, int codePage) {
  if (codePoint == 0 || codePoint > 0x10FFFF) return 0;
  char name[16];
  std::snprintf(name, sizeof name, "CP%d", codePage);
  iconv_t cd = iconv_open(name, "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  unsigned char in[4] = {static_cast<unsigned char>(codePoint),
                         static_cast<unsigned char>(codePoint >> 8),
                         static_cast<unsigned char>(codePoint >> 16), 0};
  char out[8];
  char* inPtr = reinterpret_cast<char*>(in);
  char* outPtr = out;
  size_t inLeft = sizeof in, outLeft = sizeof out;
  size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  size_t produced = sizeof out - outLeft;
  // Longer output cannot be packed and counts as no character; U+3042 in CP932 gives 82 A0,
  // returned as 130 * 256 + 160 = 33440.
  if (done == static_cast<size_t>(-1) || produced == 0 || produced > 2) return 0;
  const unsigned char* o = reinterpret_cast<const unsigned char*>(out);
  return produced == 1 ? o[0] : o[0] * 256 + o[1];
}

}  // namespace host
