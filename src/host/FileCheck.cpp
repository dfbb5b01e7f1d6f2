// Text file checks for the program's own files.
#include "host/FileCheck.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {
namespace {

// Judges a file by reading it whole as raw bytes and then scanning them, and words the result for
// the user. This limit bounds the memory spent on a very large or endless file.
constexpr size_t kMaxTextBytes = 16u << 20;

bool IsBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

TextFileCheck CheckTextFile(const std::string& path) {
  TextFileCheck check;
  errno = 0;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    check.error = errno;
    check.state =
        errno == ENOENT || errno == ENOTDIR ? TextFileState::Missing : TextFileState::Unreadable;
    return check;
  }
  std::string bytes;
  char chunk[65536];
  size_t n;
  // The size is tested before each append, so the text can pass the limit by up to one chunk; that
  // excess is how the check below recognises a file that is too large.
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() <= kMaxTextBytes)
    bytes.append(chunk, n);
  if (std::ferror(f) || bytes.size() > kMaxTextBytes) {
    check.state = TextFileState::Unreadable;
    // Taken before fclose, which may change errno.
    check.error = std::ferror(f) ? errno : EFBIG;
  }
  std::fclose(f);
  if (check.state != TextFileState::Ok) return check;

  std::string_view text(bytes);
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  // Stays true when no byte is left, so a zero-length file or a lone byte-order mark counts as
  // Empty.
  bool blank = true;
  for (unsigned char c : text) {
    // Bytes from 0x80 up pass, so accented text is accepted in any encoding that avoids control
    // bytes.
    if (c < 0x20 && !IsBlank(c)) {
      check.state = TextFileState::Binary;
      return check;
    }
    blank = blank && IsBlank(c);
  }
  if (blank) check.state = TextFileState::Empty;
  return check;
}

std::string DescribeTextFileProblem(const TextFileCheck& check) {
  switch (check.state) {
    case TextFileState::Ok:
      return {};
    case TextFileState::Missing:
      return "fichier introuvable";
    case TextFileState::Unreadable:
      return std::string("lecture impossible (") + std::strerror(check.error) + ")";
    case TextFileState::Empty:
      return "fichier vide";
    case TextFileState::Binary:
      return "fichier binaire, texte attendu";
  }
  return {};
}

}  // namespace host
