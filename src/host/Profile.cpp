// INI profile reader and writer.
#include "host/Profile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/CodePage.h"
#include "host/FileCheck.h"
#include "host/FileReplace.h"

namespace host {
namespace {

// Looks up and changes single values in INI files, with no cache: each call reads the whole file
// into a string. Reading walks the lines until the key turns up in a matching section, and
// converts the text when an integer is wanted. Writing applies the entries one after another to
// the text in memory, then hands the result to ReplaceFile once. The lines, names and values
// passed between the helpers are views into that string, so it must outlive them.
constexpr size_t kMaxProfileBytes = 16u << 20;

// False with errno set when the file does not open, does not read or is too big.
bool ReadWholeFile(const std::string& path, std::string& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  char chunk[65536];
  int error = 0;
  while (size_t n = std::fread(chunk, 1, sizeof chunk, f)) {
    // Exactly 16 MiB is still accepted; one byte more fails with EFBIG.
    if (out.size() + n > kMaxProfileBytes) {
      error = EFBIG;
      break;
    }
    out.append(chunk, n);
  }
  if (error == 0 && std::ferror(f)) error = errno != 0 ? errno : EIO;
  std::fclose(f);
  // Set after fclose, which may change errno itself. WriteProfileStrings relies on this value to
  // tell a missing file from an unreadable one.
  errno = error;
  return error == 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view Unquote(std::string_view s) {
  // The size check keeps a lone quote from pairing with itself. Blanks inside the quotes survive,
  // since trimming happened earlier.
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
    return s.substr(1, s.size() - 2);
  return s;
}

struct Line {
  std::string_view text;  // without its line break
  size_t begin = 0;       // offset of the line in the file
  size_t end = 0;         // offset just past its line break
};

// A byte-order mark before the first line is not part of it.
std::vector<Line> SplitLines(std::string_view file) {
  std::vector<Line> lines;
  // Offsets still count from the start of the file, so SetKey, which copies everything before a
  // line's begin, keeps the mark. "a=1\r\nb=2" without one gives offsets 0 to 5 and 5 to 8.
  size_t pos = file.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
  while (pos < file.size()) {
    size_t nl = file.find('\n', pos);
    size_t stop = nl == std::string_view::npos ? file.size() : nl;
    size_t next = nl == std::string_view::npos ? file.size() : nl + 1;
    std::string_view text = file.substr(pos, stop - pos);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    lines.push_back({text, pos, next});
    pos = next;
  }
  return lines;
}

// "[name]" gives name (trimmed); other lines give false.
bool SectionName(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return false;
  size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(line.substr(1, close - 1));
  return true;
}

// "key = value" gives both trimmed; comments and lines without '=' give false.
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
  line = Trim(line);
  if (line.empty() || line.front() == ';' || line.front() == '[') return false;
  // The first '=' splits, so "a=b=c" has the value "b=c". A ';' after the value is part of it.
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return true;
}

bool FindValue(std::string_view file, std::string_view section, std::string_view key,
               std::string_view& value) {
  bool inSection = false;
  for (const Line& line : SplitLines(file)) {
    std::string_view name, k, v;
    if (SectionName(line.text, name)) {
      // A later section of the same name is searched as well, and the first matching key wins.
      // Keys above the first header are not found.
      inSection = EqualsNoCase(name, section);
    } else if (inSection && KeyValue(line.text, k, v) && EqualsNoCase(k, key)) {
      value = v;
      return true;
    }
  }
  return false;
}

// The file's text with key set in section, the rest kept.
std::string SetKey(const std::string& file, std::string_view section, std::string_view key,
                   std::string_view value) {
  // A single CRLF anywhere makes the new lines end in CRLF; existing line breaks are not
  // converted.
  const char* eol = file.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  std::string entry = std::string(key) + "=" + std::string(value) + eol;

  std::vector<Line> lines = SplitLines(file);
  bool found = false;
  size_t insertAt = 0;  // just past the section's last non-blank line
  std::string_view name, k, v;
  for (size_t i = 0; i < lines.size() && !found; ++i) {
    // Just the first section of that name is changed. A key that stands solely in a later one gets
    // a new entry here, which FindValue then meets first.
    if (!SectionName(lines[i].text, name) || !EqualsNoCase(name, section)) continue;
    found = true;
    insertAt = lines[i].end;
    for (size_t j = i + 1; j < lines.size() && !SectionName(lines[j].text, name); ++j) {
      if (KeyValue(lines[j].text, k, v) && EqualsNoCase(k, key))
        return file.substr(0, lines[j].begin) + entry + file.substr(lines[j].end);
      // Skipping blank lines keeps the gap before the next header: adding y=2 to A in
      // "[A]\nx=1\n\n[B]\n" gives "[A]\nx=1\ny=2\n\n[B]\n".
      if (!Trim(lines[j].text).empty()) insertAt = lines[j].end;
    }
  }
  if (found) {
    std::string before = file.substr(0, insertAt);
    // A last line without a break needs one first, or the entry would be joined to it.
    if (!before.empty() && before.back() != '\n') before += eol;
    return before + entry + file.substr(insertAt);
  }
  std::string out = file;
  if (!out.empty() && out.back() != '\n') out += eol;
  out += '[';
  out.append(section);
  out += ']';
  out += eol;
  out += entry;
  return out;
}

}  // namespace

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view def,
                             const std::string& path) {
  std::string file;
  std::string_view value;
  if (ReadWholeFile(path, file) && FindValue(file, section, key, value))
    return std::string(Unquote(value));
  while (!def.empty() && (def.back() == ' ' || def.back() == '\t')) def.remove_suffix(1);
  return std::string(def);
}

int GetProfileInt(std::string_view section, std::string_view key, int def,
                  const std::string& path) {
  // The empty default makes a missing key and an empty value look alike, so both give def.
  std::string text = GetProfileString(section, key, "", path);
  if (text.empty()) return def;
  size_t i = 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Clamping at each digit prevents overflow however long the number is. The limit is one above
    // INT_MAX so that INT_MIN can be reached: "-3000000000" gives -2147483648, "3000000000" gives
    // 2147483647.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) return static_cast<int>(-v);
  return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

bool WriteProfileStrings(std::string_view section, std::span<const ProfileEntry> entries,
                         const std::string& path, std::string* reason) {
  bool named = !section.empty();
  // One empty key rejects the whole batch before the file is touched.
  for (const ProfileEntry& entry : entries) named = named && !entry.key.empty();
  if (!named) {
    if (reason) *reason = std::strerror(EINVAL);
    return false;
  }
  std::string file;
  if (!ReadWholeFile(path, file)) {
    // Only a missing file may count as empty. Going on after another read error would replace the
    // existing contents with just the new entries.
    if (errno != ENOENT) {
      if (reason) *reason = std::strerror(errno);
      return false;
    }
    file.clear();
  }
  // Each entry works on the previous result, so the last of several equal keys wins.
  for (const ProfileEntry& entry : entries) file = SetKey(file, section, entry.key, entry.value);
  return ReplaceFile(path, file, reason);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path, std::string* reason) {
  const ProfileEntry entry{key, value};
  return WriteProfileStrings(section, std::span(&entry, 1), path, reason);
}

}  // namespace host
