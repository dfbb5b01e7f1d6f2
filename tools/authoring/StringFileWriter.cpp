// String file writer and its text source.
#include "authoring/StringFileWriter.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "authoring/TextSource.h"
#include "core/files/StringManager.h"
#include "host/FileCheck.h"
#include "host/TextEncoding.h"

namespace authoring {

namespace {

// Builds the binary string file from a map of entries and converts that map to and from a
// tab-separated text source. Build writes the signature, the header value and the entry count,
// then a table of fixed-size records, then the strings themselves in table order. ParseSource
// splits lines and hands Unescape's bytes to Add, while FormatSource goes the other way through
// Escape from loaded entries. The entries sit in a map sorted by id, so the file comes out in
// ascending id order whatever the order of the Add calls. Integers are stored low byte first.
void PutI32(std::string& out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

// The length counts the terminating zero, so "abc" gives 4, while an empty string gives 0 and
// takes no bytes. Build's second loop must follow the same rule or the table no longer matches the
// strings.
int32_t StoredLength(const std::string& s) {
  return s.empty() ? 0 : static_cast<int32_t>(s.size() + 1);
}

std::string Escape(const std::string& s, int codePage) {
  std::string out;
  size_t length = 0;
  // The step is the length of the character just handled, so a character of several bytes is
  // passed over whole and its later bytes are not taken for a backslash or a control.
  for (size_t i = 0; i < s.size(); i += length) {
    const auto c = static_cast<unsigned char>(s[i]);
    length = 1;
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      // Two digits even for small values, as Unescape reads exactly two: byte 0x01 becomes \x01.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // A character of the code page as UTF-8; bytes it does not map as they are.
      const char32_t value = host::DecodeChar(codePage, s, i, length);
      if (value != 0xFFFD) {
        host::AppendUtf8(value, out);
        continue;
      }
      for (size_t k = 0; k < length; ++k) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(s[i + k]));
        out += hex;
      }
    }
  }
  return out;
}

// A field of a source line: its UTF-8 runs in the code page, its escapes as the bytes they give.
bool Unescape(const std::string& in, int codePage, std::string& out, std::string& why) {
  out.clear();
  std::string run;
  // Plain text is collected and converted in runs, so that bytes given by \xHH bypass the code
  // page conversion.
  auto flush = [&] {
    std::string bytes;
    if (!Utf8TextToCodePage(run, codePage, bytes, &why)) return false;
    out += bytes;
    run.clear();
    return true;
  };
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      run += in[i];
      continue;
    }
    // The text before the escape must go out first, or the escape's byte would land ahead of it.
    if (!flush()) return false;
    // Set in advance for each refusal below; a failing flush at the end replaces it with its own
    // reason.
    why = "bad escape";
    if (++i == in.size()) return false;
    switch (in[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 'x': {
        // Both digits must be there: in "\x4" the x is at index 1 of 3 characters, so 1 + 2 >= 3
        // refuses it.
        if (i + 2 >= in.size()) return false;
        std::string hex = in.substr(i + 1, 2);
        char* end = nullptr;
        long v = std::strtol(hex.c_str(), &end, 16);
        // strtol would take a leading sign or space, as in "+5", so the first character is checked
        // apart; a bad second one shows in *end.
        if (*end || !std::isxdigit(static_cast<unsigned char>(hex[0]))) return false;
        out += static_cast<char>(v);
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return flush();
}

}  // namespace

void CStringFileWriter::Add(int32_t id, const std::string& text, const std::string& sound,
                            int32_t value) {
  m_entries[id] = Entry{text, sound, value};
}

std::string CStringFileWriter::Build(std::string* error) const {
  std::string out(Vorngen::kStringFileSignature, Vorngen::kStringSignatureSize);
  PutI32(out, m_header);
  PutI32(out, static_cast<int32_t>(m_entries.size()));
  for (const auto& [id, e] : m_entries) {
    // Checked before any record of the entry is written; the partial output is dropped. An empty
    // result can only mean failure, since a built file has at least its signature.
    if (StoredLength(e.text) > Vorngen::kMaxStringBytes ||
        StoredLength(e.sound) > Vorngen::kMaxStringBytes) {
      if (error) *error = "text of id " + std::to_string(id) + " is too long";
      return std::string();
    }
    PutI32(out, id);
    PutI32(out, StoredLength(e.sound));
    PutI32(out, StoredLength(e.text));
    PutI32(out, e.value);
  }
  // Same order as the table above. The size plus one takes in the zero that c_str() guarantees.
  for (const auto& [id, e] : m_entries) {
    if (!e.sound.empty()) out.append(e.sound.c_str(), e.sound.size() + 1);
    if (!e.text.empty()) out.append(e.text.c_str(), e.text.size() + 1);
  }
  return out;
}

bool CStringFileWriter::Write(const std::string& path, std::string* error) const {
  // Built before the file is opened, so an entry that is too long leaves an existing file
  // untouched.
  std::string bytes = Build(error);
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the last bytes, so the test below also catches a write that fails only then.
  out.close();
  if (!out && error) *error = "cannot write " + path;
  return static_cast<bool>(out);
}

bool CStringFileWriter::ParseSource(const std::string& source, std::string* error, int codePage) {
  const bool marked = source.rfind(host::kUtf8ByteOrderMark, 0) == 0;
  std::istringstream in(marked ? source.substr(host::kUtf8ByteOrderMark.size()) : source);
  std::string line;
  // Covers this source only: an id already in the map from an earlier Add is replaced, not
  // refused. Entries from lines before a failing one stay added.
  std::map<int32_t, int> lineOfId;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto fail = [&](const std::string& why) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    // Has to come before the comment test, which would skip this line for its '#'.
    if (line.rfind("#header ", 0) == 0) {
      m_header = static_cast<int32_t>(std::strtol(line.c_str() + 8, nullptr, 10));
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    size_t tab1 = line.find('\t');
    // Only the first two tabs separate fields; a further raw tab belongs to the text.
    size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) return fail("expected ID<TAB>SOUND<TAB>TEXT");
    std::string idText = line.substr(0, tab1);
    char* end = nullptr;
    long id = std::strtol(idText.c_str(), &end, 10);
    // A long may be wider than 32 bits, so the range is tested before the cast; *end refuses
    // trailing characters such as "12a".
    if (idText.empty() || *end || id < INT32_MIN || id > INT32_MAX) return fail("bad id");
    std::string sound, text, why;
    if (!Unescape(line.substr(tab1 + 1, tab2 - tab1 - 1), codePage, sound, why) ||
        !Unescape(line.substr(tab2 + 1), codePage, text, why))
      return fail(why);
    auto [first, added] = lineOfId.emplace(static_cast<int32_t>(id), number);
    if (!added)
      return fail("duplicate id " + idText + " (first on line " + std::to_string(first->second) +
                  ")");
    // The source has no column for the entry's value, so it takes Add's default of 0.
    Add(static_cast<int32_t>(id), text, sound);
  }
  return true;
}

std::string CStringFileWriter::FormatSource(const Vorngen::CStringManager& strings, int codePage) {
  std::string out = "#header " + std::to_string(strings.HeaderValue()) + "\n";
  for (const auto& [id, e] : strings.Entries())
    out += std::to_string(id) + "\t" + Escape(e.sound, codePage) + "\t" + Escape(e.text, codePage) +
           "\n";
  return out;
}

}  // namespace authoring
