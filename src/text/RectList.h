// The list of rectangles, each with an integer value, that collects the line rectangles of a
// laid-out text.
#pragma once

#include <vector>

#include "display/DDraw.h"

namespace Vorngen {

class CRectList {
 public:
  // Appends (x, y, x + width, y + height) with the value; always true.
  bool Add(int x, int y, int width, int height, int value);
  // False for an index out of range or a null out.
  bool GetRect(unsigned index, RECT* out) const;
  bool GetValue(unsigned index, int* out) const;
  unsigned GetCount() const { return static_cast<unsigned>(m_records.size()); }
  void Clear() { m_records.clear(); }

 private:
  struct Record {
    RECT rect;
    int value;
  };
  std::vector<Record> m_records;
};

}  // namespace Vorngen
