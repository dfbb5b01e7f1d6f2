// Texts of data files as the inspection tools print them.
#include "authoring/PrintedText.h"

#include <cstdio>

namespace authoring {

// Turns raw bytes into printable ASCII, one at a time; QuotedText wraps that result in double
// quotes.
std::string EscapedText(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c >= 127) {
      // Four characters and the terminator fit: byte 0xE9 prints as \xe9.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string QuotedText(const std::string& text) {
  std::string out(1, '"');
  out += EscapedText(text);
  out += '"';
  return out;
}

}  // namespace authoring
