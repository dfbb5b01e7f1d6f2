// Processor instructions: CPUID and the time-stamp counter.
#pragma once

#include <cstdint>

namespace host {

struct CpuidRegisters {
  uint32_t eax = 0;
  uint32_t ebx = 0;
  uint32_t ecx = 0;
  uint32_t edx = 0;
};

// True when the processor has CPUID (always on x86_64).
bool HasCpuid();
// CPUID with eax = leaf, ecx = 0.
CpuidRegisters Cpuid(uint32_t leaf);
uint64_t ReadTimeStampCounter();

}  // namespace host
