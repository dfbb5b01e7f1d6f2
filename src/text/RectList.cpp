// The list of rectangles, each with an integer value, that collects the line rectangles of a
// laid-out text.
#include "text/RectList.h"

namespace Vorngen {

bool CRectList::Add(int x, int y, int width, int height, int value) {
  m_records.push_back({RECT{x, y, x + width, y + height}, value});
  return true;
}

bool CRectList::GetRect(unsigned index, RECT* out) const {
  if (!out || index >= m_records.size()) return false;
  *out = m_records[index].rect;
  return true;
}

bool CRectList::GetValue(unsigned index, int* out) const {
  if (!out || index >= m_records.size()) return false;
  *out = m_records[index].value;
  return true;
}

}  // namespace Vorngen
