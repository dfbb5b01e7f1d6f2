// Scoped x87 control word of the processor-specific occlusion tests: the guard loads its word
// and gives the caller's back when it goes.
#pragma once

#include <cstdint>

namespace Vorngen {

// x87 control: exceptions masked, 53-bit precision, rounding toward zero.
constexpr uint16_t kKernelX87Control = 0x0E7F;

inline uint16_t X87ControlWord() {
  uint16_t word;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}
inline void SetX87ControlWord(uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word)); }

class ScopedX87Control {
 public:
  explicit ScopedX87Control(uint16_t word) : m_saved(X87ControlWord()) { SetX87ControlWord(word); }
  ~ScopedX87Control() { SetX87ControlWord(m_saved); }
  ScopedX87Control(const ScopedX87Control&) = delete;
  ScopedX87Control& operator=(const ScopedX87Control&) = delete;

 private:
  uint16_t m_saved;
};

}  // namespace Vorngen
