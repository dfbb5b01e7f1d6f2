// The rasteriser's floating-point setting, installed for the length of a scope: every result
// and every conversion rounded toward zero. The caller's rounding mode comes back at the end.
#pragma once

#include <cfenv>

namespace Vorngen {

class RoundTowardZero {
 public:
  RoundTowardZero() : m_saved(std::fegetround()) { std::fesetround(FE_TOWARDZERO); }
  ~RoundTowardZero() { std::fesetround(m_saved); }
  RoundTowardZero(const RoundTowardZero&) = delete;
  RoundTowardZero& operator=(const RoundTowardZero&) = delete;

 private:
  int m_saved;
};

}  // namespace Vorngen
