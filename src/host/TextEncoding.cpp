// Characters of texts in a Windows code page: multibyte lengths and their Unicode values.
#include "host/TextEncoding.h"

#include <iconv.h>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "host/ByteReader.h"

namespace host {
namespace {

// Decodes code page bytes to Unicode and converts whole strings to and from UTF-8. CharLength
// decides whether one or two bytes form a character, and DecodeChar looks its value up in a table
// per code page, built on first use and kept afterwards. The tables, their pair caches and their
// iconv descriptors are shared, so DecodeChar holds g_tablesMutex while it uses them.
// Utf8ToCodePage stays apart from this: it opens a descriptor of its own for the call and takes no
// lock.
constexpr char32_t kReplacement = 0xFFFD;

// One code page's conversion: single bytes from a table, double bytes through iconv, cached.
class CCodePageTable {
 public:
  // The descriptor has to be open before the loop, since Convert fills m_single through it. Lead
  // bytes are stored as U+FFFD, which is what a lead byte cut off at the end of a text decodes to.
  explicit CCodePageTable(int codePage) {
    std::string name = "CP" + std::to_string(codePage);
    m_iconv = iconv_open("UTF-32LE", name.c_str());
    if (m_iconv == reinterpret_cast<iconv_t>(-1)) m_iconv = iconv_open("UTF-32LE", "CP1252");
    for (int b = 0; b < 256; ++b) {
      unsigned char byte = static_cast<unsigned char>(b);
      m_single[b] = IsLeadByte(codePage, byte) ? kReplacement : Convert(&byte, 1);
    }
  }
  ~CCodePageTable() {
    if (m_iconv != reinterpret_cast<iconv_t>(-1)) iconv_close(m_iconv);
  }
  CCodePageTable(const CCodePageTable&) = delete;
  CCodePageTable& operator=(const CCodePageTable&) = delete;

  char32_t Single(unsigned char byte) const { return m_single[byte]; }

  // Pairs that fail to convert are cached as U+FFFD too, so iconv is asked once per pair. In 932
  // the bytes 0x82 0xA0 make the key 0x82A0 and give U+3042.
  char32_t Double(unsigned char lead, unsigned char trail) {
    unsigned key = (unsigned{lead} << 8) | trail;
    auto it = m_double.find(key);
    if (it != m_double.end()) return it->second;
    unsigned char bytes[2] = {lead, trail};
    char32_t value = Convert(bytes, 2);
    m_double.emplace(key, value);
    return value;
  }

 private:
  char32_t Convert(const unsigned char* bytes, size_t count) {
    // With no descriptor at all, only ASCII can still be decoded.
    if (m_iconv == reinterpret_cast<iconv_t>(-1)) return bytes[0] < 0x80 ? bytes[0] : kReplacement;
    // Puts the descriptor back in its initial state, so an earlier failed conversion cannot affect
    // this one.
    iconv(m_iconv, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {static_cast<char>(bytes[0]), count > 1 ? static_cast<char>(bytes[1]) : '\0'};
    unsigned char out[8] = {};
    char* inPtr = in;
    size_t inLeft = count;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof(out);
    // Success means exactly one UTF-32 unit of 4 bytes; a pair that yields two code points fills 8
    // and becomes U+FFFD.
    if (iconv(m_iconv, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
        inLeft != 0 || sizeof(out) - outLeft != 4) {
      return kReplacement;
    }
    return static_cast<char32_t>(Le32(out));
  }

  iconv_t m_iconv;
  char32_t m_single[256];
  std::unordered_map<unsigned, char32_t> m_double;
};

std::mutex g_tablesMutex;
std::map<int, std::unique_ptr<CCodePageTable>> g_tables;

// The caller must hold g_tablesMutex. The reference outlives the lock, because entries are never
// erased and each table sits behind its own pointer.
CCodePageTable& TableFor(int codePage) {
  auto it = g_tables.find(codePage);
  if (it == g_tables.end()) {
    it = g_tables.emplace(codePage, std::make_unique<CCodePageTable>(codePage)).first;
  }
  return *it->second;
}

}  // namespace

bool IsDoubleByteCodePage(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

bool IsLeadByte(int codePage, unsigned char byte) {
  // The gap from 0xA0 to 0xDF is left out because 932 keeps single-byte half-width katakana there.
  if (codePage == 932) return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
  if (IsDoubleByteCodePage(codePage)) return byte >= 0x81 && byte <= 0xFE;
  return false;
}

size_t CharLength(int codePage, std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  if (pos + 1 < text.size() && IsLeadByte(codePage, static_cast<unsigned char>(text[pos]))) {
    return 2;
  }
  return 1;
}

char32_t DecodeChar(int codePage, std::string_view text, size_t pos, size_t& length) {
  length = CharLength(codePage, text, pos);
  if (length == 0) return 0;
  std::lock_guard<std::mutex> lock(g_tablesMutex);
  CCodePageTable& table = TableFor(codePage);
  unsigned char lead = static_cast<unsigned char>(text[pos]);
  if (length == 2) return table.Double(lead, static_cast<unsigned char>(text[pos + 1]));
  return table.Single(lead);
}

// Surrogates and values above 0x10FFFF have no valid UTF-8 form, so they are replaced first.
// U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(char32_t c, std::string& out) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string CodePageToUtf8(int codePage, std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t length = 0;
  // DecodeChar sets length before the increment reads it; inside the text it is at least 1, so the
  // loop always advances.
  for (size_t pos = 0; pos < text.size(); pos += length) {
    AppendUtf8(DecodeChar(codePage, text, pos, length), out);
  }
  return out;
}

bool Utf8ToCodePage(int codePage, std::string_view utf8, std::string& out, size_t* failedAt) {
  const std::string name = "CP" + std::to_string(codePage);
  if (failedAt) *failedAt = 0;
  iconv_t cd = iconv_open(name.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string converted(utf8.size() * 2 + 4, '\0');  // no code page needs more than 2 bytes
  char* inPtr = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* outPtr = converted.data();
  size_t outLeft = converted.size();
  // The second call passes no input and only flushes what the conversion still holds; both must
  // succeed before out is touched.
  const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
                  iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!ok) {
    if (failedAt) *failedAt = static_cast<size_t>(inPtr - utf8.data());
    return false;
  }
  converted.resize(converted.size() - outLeft);
  out = std::move(converted);
  return true;
}

}  // namespace host
