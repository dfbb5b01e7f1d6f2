// Text sources of the tools and of the demo: UTF-8 files whose texts the game reads in the code
// page of their language.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace authoring {

// The UTF-8 text in the code page. A character the code page has no place for, or bytes that are
// not UTF-8, fail naming the character ("'Ж' (U+0416) has no place in code page 1252") and giving
// its byte offset in the text.
bool Utf8TextToCodePage(std::string_view utf8, int codePage, std::string& out, std::string* why,
                        size_t* at = nullptr);

// A whole source file: its leading byte-order mark dropped, a failure naming its line
// ("line 3: 'Ж' (U+0416) has no place in code page 1252").
bool TextSourceToCodePage(std::string_view utf8, int codePage, std::string& out,
                          std::string* error);

}  // namespace authoring
