// Characters of texts in a Windows code page: multibyte lengths and their Unicode values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// True for 932, 936, 949 and 950, whose lead bytes open two-byte characters.
bool IsDoubleByteCodePage(int codePage);
bool IsLeadByte(int codePage, unsigned char byte);

// Byte length (1 or 2) of the character that starts at pos; a lead byte at the very end of the
// text counts as one byte. 0 at or past the end.
size_t CharLength(int codePage, std::string_view text, size_t pos);

// Unicode value of the character that starts at pos, with its byte length; bytes that the code
// page does not map give U+FFFD. Unknown code pages are read as 1252.
char32_t DecodeChar(int codePage, std::string_view text, size_t pos, size_t& length);

// The whole text as UTF-8.
std::string CodePageToUtf8(int codePage, std::string_view text);
void AppendUtf8(char32_t codePoint, std::string& out);

// A UTF-8 text in the code page; false (out unchanged) when it is not UTF-8 or holds a character
// the code page lacks, with failedAt (when given) the byte offset of that character.
bool Utf8ToCodePage(int codePage, std::string_view utf8, std::string& out,
                    size_t* failedAt = nullptr);

}  // namespace host
