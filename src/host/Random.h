// The C-runtime rand() contract: 15-bit values from a linear congruential generator.
#pragma once

#include <cstdint>

namespace host {

class CRandom {
 public:
  explicit CRandom(uint32_t seed = 1) : m_state(seed) {}
  void Seed(uint32_t seed) { m_state = seed; }
  // Next value in 0..32767.
  int Next() {
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7FFF);
  }

 private:
  uint32_t m_state;
};

// The process-wide generator behind every rand/srand of the system (thread-safe).
int Rand();
void Srand(uint32_t seed);

}  // namespace host

using host::CRandom;
using host::Rand;
using host::Srand;
