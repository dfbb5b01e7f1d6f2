// Ranges of a text (zones) and the rectangles a run of the text manager collects for them,
// line by line.
#pragma once

#include <cstddef>
#include <vector>

namespace Vorngen {

class TextZoneList {
 public:
  struct Zone {
    const char* start;
    int count;  // characters
    int value;
    const char* last;  // first byte of the last character; null when empty
  };
  struct Rect {
    int line;
    int left, top, right, bottom;
    size_t zone;         // index in Zones()
    const char* source;  // first character in the text
    int count;           // characters, break characters included
  };

  explicit TextZoneList(int codePage = 1252) : m_codePage(codePage) {}
  // Refuses a negative count and a range that meets a registered one. The range is read up
  // to end (the end of the text; null for none) or a zero byte, whichever comes first.
  bool Add(const char* start, int count, int value, const char* end = nullptr);
  void ClearRects();
  void Clear();
  const std::vector<Zone>& Zones() const { return m_zones; }
  void AddRect(const Rect& rect);
  // All collected rectangles, line by line, in order of collection; null at the end.
  const Rect* First();
  const Rect* Next();
  size_t RectCount() const;

 private:
  int m_codePage;
  std::vector<Zone> m_zones;
  std::vector<std::vector<Rect>> m_lines;
  size_t m_line = 0;
  size_t m_index = 0;
};

}  // namespace Vorngen
