// Whether one of the program's own text files (configuration, install list) can be read, and
// why not.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Skipped at the start of the program's text files.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

enum class TextFileState { Ok, Missing, Unreadable, Empty, Binary };

struct TextFileCheck {
  TextFileState state = TextFileState::Ok;
  int error = 0;  // errno of the failed open or read (Unreadable)
};

// Missing: no such file; Unreadable: it does not open or read (a folder, no permission, over
// 16 MiB); Empty: nothing but blanks and a byte-order mark; Binary: a NUL byte or another
// control character than tab, line feed, carriage return, vertical tab and form feed.
TextFileCheck CheckTextFile(const std::string& path);

// The reason in a few words, as the log and the user read it; empty for Ok.
std::string DescribeTextFileProblem(const TextFileCheck& check);

}  // namespace host
