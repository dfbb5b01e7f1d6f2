// Texts of data files as the inspection tools print them: quotes, backslashes and control bytes
// escaped, so that every printed text stays on its line.
#pragma once

#include <string>

namespace authoring {

std::string EscapedText(const std::string& text);
// The escaped text between double quotes.
std::string QuotedText(const std::string& text);

}  // namespace authoring
