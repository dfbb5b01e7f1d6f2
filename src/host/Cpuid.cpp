// CPUID and RDTSC through the compiler's intrinsics; XGETBV in assembly, which the baseline
// build has no intrinsic for.
#include "host/Cpuid.h"

#include <cpuid.h>
#include <x86intrin.h>

namespace host {

bool HasCpuid() { return __get_cpuid_max(0, nullptr) != 0; }

CpuidRegisters Cpuid(uint32_t leaf) {
  CpuidRegisters r;
  __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

uint64_t ReadEnabledRegisterState() {
  uint32_t eax = 0, edx = 0;
  __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
  return uint64_t{edx} << 32 | eax;
}

uint64_t ReadTimeStampCounter() { return __rdtsc(); }

}  // namespace host
