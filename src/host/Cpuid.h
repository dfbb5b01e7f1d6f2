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
// The register state the operating system saves (XCR0); only valid when CPUID leaf 1 reports
// OSXSAVE (ECX bit 27).
uint64_t ReadEnabledRegisterState();
uint64_t ReadTimeStampCounter();

}  // namespace host
