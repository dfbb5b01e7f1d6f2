// Bounds-checked reads and plain writes of the ".db" element encodings.
#include "render3d/DbStream.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/DebugLog.h"
#include "platform/Exception.h"

namespace Vorngen {

// Measures the bytes left by seeking to the end and back to the start position, so that lengths
// and counts can be refused before memory is set aside for them.
DbStreamReader::DbStreamReader(std::istream& in) : m_in(in) {
  const std::istream::pos_type start = in.tellg();
  if (start != std::istream::pos_type(-1) && in.seekg(0, std::ios::end)) {
    const std::istream::pos_type end = in.tellg();
    in.seekg(start);
    if (end != std::istream::pos_type(-1) && end >= start && in) {
      m_remaining = uint64_t(end - start);
      m_sizeKnown = true;
      return;
    }
  }
  // A failed seek leaves the fail bit set, and later reads would fail with it. The maximum lets
  // the size checks pass, so a short stream is then noticed by gcount() in Read.
  in.clear();
  m_remaining = std::numeric_limits<uint64_t>::max();
}

void DbStreamReader::Fail(const char* what) {
  LogMessage("Fichier .db endommagé : %s\n", what);
  throw CException("Load, invalid .db file");
}

void DbStreamReader::Read(void* dst, size_t bytes) {
  if (bytes > m_remaining) Fail("fin de fichier inattendue");
  m_in.read(static_cast<char*>(dst), std::streamsize(bytes));
  if (size_t(m_in.gcount()) != bytes) Fail("fin de fichier inattendue");
  if (m_sizeKnown) m_remaining -= bytes;
}

// Reads and discards instead of seeking, so skipping past the end fails as a read does. 600 bytes
// go as 256, 256 and 88.
void DbStreamReader::Skip(uint64_t bytes) {
  char buffer[256];
  while (bytes) {
    const size_t n = bytes < sizeof buffer ? size_t(bytes) : sizeof buffer;
    Read(buffer, n);
    bytes -= n;
  }
}

std::string DbStreamReader::Text() {
  const uint32_t n = U32();
  if (m_sizeKnown && n > m_remaining) Fail("texte plus long que le fichier");
  std::string s;
  if (m_sizeKnown) {
    s.resize(n);
    if (n) Read(s.data(), n);
  } else {
    // The length cannot be checked here, so the string grows only as data arrives.
    char buffer[256];
    for (uint32_t done = 0; done < n;) {
      const uint32_t k = n - done < sizeof buffer ? n - done : uint32_t(sizeof buffer);
      Read(buffer, k);
      s.append(buffer, k);
      done += k;
    }
  }
  // The writer's length counts the closing NUL: "abc" is stored with length 4 and comes back as 3
  // characters.
  const size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  return s;
}

COrientedBox DbStreamReader::OrientedBox() {
  COrientedBox b;
  b.centre = Vector();
  for (int i = 0; i < 3; ++i) {
    b.axis[i] = Vector();
    b.extent[i] = F32();
  }
  // The radius is not in the file; it is derived once the extents are read.
  b.UpdateRadius();
  return b;
}

CAxisBox DbStreamReader::AxisBox() {
  CAxisBox b;
  b.min = Vector();
  b.max = Vector();
  return b;
}

uint32_t DbStreamReader::Count(size_t minSize) {
  const uint32_t count = U32();
  // Dividing avoids an overflowing product. With 100 bytes left and minSize 36, a count of 2
  // passes and 3 fails; minSize 0 turns the check off.
  if (minSize && count > m_remaining / minSize) Fail("nombre d'éléments plus grand que le fichier");
  return count;
}

void DbStreamReader::TextList(std::vector<std::string>& out) {
  const uint32_t count = Count(4);
  out.clear();
  // With an unknown size Count lets a false count through, so the reservation is capped.
  out.reserve(count < 1024 ? count : 1024);
  for (uint32_t i = 0; i < count; ++i) out.push_back(Text());
}

void DbStreamWriter::Write(const void* src, size_t bytes) {
  m_out.write(static_cast<const char*>(src), std::streamsize(bytes));
}

void DbStreamWriter::Text(const std::string& s) {
  // An empty string is stored as length 1 and one zero byte.
  U32(uint32_t(s.size() + 1));
  Write(s.data(), s.size());
  U8(0);
}

void DbStreamWriter::OrientedBox(const COrientedBox& b) {
  Vector(b.centre);
  for (int i = 0; i < 3; ++i) {
    Vector(b.axis[i]);
    F32(b.extent[i]);
  }
}

void DbStreamWriter::AxisBox(const CAxisBox& b) {
  Vector(b.min);
  Vector(b.max);
}

void DbStreamWriter::TextList(const std::vector<std::string>& v) {
  U32(uint32_t(v.size()));
  for (const std::string& s : v) Text(s);
}

}  // namespace Vorngen
