// Ranges of a text (zones) and the rectangles a run of the text manager collects for them.
#include "text/TextZoneList.h"

#include <cstring>
#include <string_view>

#include "host/TextEncoding.h"

namespace Vorngen {

bool TextZoneList::Add(const char* start, int count, int value, const char* end) {
  if (!start || count < 0 || (end && end < start)) return false;
  // The last character of the range, read no further than the end or a zero byte.
  const std::string_view rest(start, end ? strnlen(start, end - start) : std::strlen(start));
  const char* last = nullptr;
  for (size_t p = 0, i = 0; i < static_cast<size_t>(count) && p < rest.size(); ++i) {
    last = start + p;
    p += host::CharLength(m_codePage, rest, p);
  }
  if (last) {
    for (const Zone& z : m_zones) {
      if (!z.last) continue;
      if (start <= z.last && last >= z.start) return false;  // the ranges meet, ends included
    }
  }
  m_zones.push_back({start, count, value, last});
  return true;
}

void TextZoneList::ClearRects() {
  m_lines.clear();
  m_line = m_index = 0;
}

void TextZoneList::Clear() {
  ClearRects();
  m_zones.clear();
}

void TextZoneList::AddRect(const Rect& rect) {
  if (rect.line < 0) return;
  if (static_cast<size_t>(rect.line) >= m_lines.size()) m_lines.resize(rect.line + 1);
  m_lines[rect.line].push_back(rect);
}

const TextZoneList::Rect* TextZoneList::First() {
  m_line = m_index = 0;
  return Next();
}

const TextZoneList::Rect* TextZoneList::Next() {
  while (m_line < m_lines.size()) {
    if (m_index < m_lines[m_line].size()) return &m_lines[m_line][m_index++];
    ++m_line;
    m_index = 0;
  }
  return nullptr;
}

size_t TextZoneList::RectCount() const {
  size_t n = 0;
  for (const auto& line : m_lines) n += line.size();
  return n;
}

}  // namespace Vorngen
