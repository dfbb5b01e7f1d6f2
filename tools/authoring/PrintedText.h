// Texts of data files as the inspection tools print them: quotes, backslashes, control bytes and
// bytes above 0x7E (code-page letters, not UTF-8) escaped, so that every printed text stays on
// its line and shows its bytes.
#pragma once

#include <string>

namespace authoring {

std::string EscapedText(const std::string& text);
// The escaped text between double quotes.
std::string QuotedText(const std::string& text);

}  // namespace authoring
