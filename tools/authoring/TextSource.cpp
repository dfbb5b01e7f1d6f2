// Text sources converted to the code page of their language, refused naming the line and the
// character that does not fit.
#include "authoring/TextSource.h"

#include <algorithm>
#include <cstdio>

#include "host/FileCheck.h"
#include "host/TextEncoding.h"

namespace authoring {

namespace {

// The length of the well-formed UTF-8 sequence at the text's start and its value; 0 when the
// bytes are not one.
size_t DecodeUtf8(std::string_view text, char32_t& value) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  // Continuation bytes (0x80 to 0xBF), the leads 0xC0 and 0xC1, which could only start overlong
  // forms, and 0xF5 upwards all give 0.
  size_t length = lead < 0x80                   ? 1
                  : lead >= 0xC2 && lead < 0xE0 ? 2
                  : lead >= 0xE0 && lead < 0xF0 ? 3
                  : lead >= 0xF0 && lead < 0xF5 ? 4
                                                : 0;
  if (length == 0 || length > text.size()) return 0;
  // The mask keeps the lead's payload bits. For the bytes D0 96, 0xD0 & 0x1F is 0x10, and the loop
  // makes 0x10 << 6 | 0x16 = 0x416.
  value = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    value = value << 6 | (next & 0x3F);
  }
  // The least value that needs each length, indexed by length. E0 80 80 decodes to 0, below 0x800,
  // and is refused as overlong; surrogates are refused too.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

bool Utf8TextToCodePage(std::string_view utf8, int codePage, std::string& out, std::string* why,
                        size_t* at) {
  size_t failed = 0;
  if (host::Utf8ToCodePage(codePage, utf8, out, &failed)) return true;
  // Keeps substr below from throwing should the offset lie past the end.
  failed = std::min(failed, utf8.size());
  if (at) *at = failed;
  if (why) {
    char32_t value = 0;
    const size_t length = DecodeUtf8(utf8.substr(failed), value);
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(value));
    *why = length == 0 ? std::string("bytes that are not UTF-8")
                       : "'" + std::string(utf8.substr(failed, length)) + "' (" + code +
                             ") has no place in code page " + std::to_string(codePage);
  }
  return false;
}

bool TextSourceToCodePage(std::string_view utf8, int codePage, std::string& out,
                          std::string* error) {
  if (utf8.substr(0, host::kUtf8ByteOrderMark.size()) == host::kUtf8ByteOrderMark)
    utf8.remove_prefix(host::kUtf8ByteOrderMark.size());
  std::string why;
  // An offset into the text after the mark is dropped; the mark holds no newline, so line numbers
  // are unaffected.
  size_t at = 0;
  if (Utf8TextToCodePage(utf8, codePage, out, &why, &at)) return true;
  if (error)
    *error = "line " + std::to_string(std::count(utf8.begin(), utf8.begin() + at, '\n') + 1) +
             ": " + why;
  return false;
}

}  // namespace authoring
