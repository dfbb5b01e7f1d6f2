// Processor identification: vendor, signature, feature word, processor kind and clock speed.
#pragma once

#include <cstdint>
#include <string>

#include "host/Cpuid.h"

// Bits of the feature word.
constexpr uint32_t kCpuFpu = 0x1;
constexpr uint32_t kCpuTimeStamp = 0x10;
// AVX2 usable (the processor has it and the system saves the YMM registers): a reserved bit of
// CPUID's leaf 1 EDX, set from leaf 7 and XCR0.
constexpr uint32_t kCpuAvx2 = 0x400;
constexpr uint32_t kCpuCmov = 0x8000;
constexpr uint32_t kCpuMmxExtensions = 0x400000;
constexpr uint32_t kCpuMmx = 0x800000;
constexpr uint32_t kCpuSse = 0x2000000;
constexpr uint32_t kCpuSse2 = 0x4000000;
constexpr uint32_t kCpu3DNowExtensions = 0x40000000;
constexpr uint32_t kCpu3DNow = 0x80000000;

// Detected once during static initialisation (any file including this header triggers it),
// then read-only. The environment variable OMBRA_CPU_FEATURES (hex, "0x00800011") replaces the
// detected feature word.
extern uint32_t CpuFeatureFlags;
extern uint32_t CpuKind;  // 0..25, see CpuKindName

enum CpuVendor : int {
  kCpuVendorIntel = 0,
  kCpuVendorCyrix = 1,
  kCpuVendorAmd = 2,
  kCpuVendorOther = -1,
};

// Where CPUID answers come from: the processor, or recorded answers in tests.
class ICpuidSource {
 public:
  virtual ~ICpuidSource() = default;
  virtual bool HasCpuid() = 0;
  virtual host::CpuidRegisters Query(uint32_t leaf) = 0;
  // XCR0; asked only when leaf 1 reports OSXSAVE.
  virtual uint64_t EnabledRegisterState() = 0;
};
ICpuidSource& NativeCpuid();

uint16_t HasCpuid(ICpuidSource& source = NativeCpuid());
int GetCpuVendor(ICpuidSource& source = NativeCpuid());
// Low 16 bits of leaf 1 EAX: stepping 0-3, model 4-7, family 8-11, type 12-13.
uint16_t GetCpuSignature(ICpuidSource& source = NativeCpuid());
// Leaf 1 EDX without bit 31; on AMD bits 22, 30 and 31 come from leaf 0x80000001 instead.
// Bit 22 is added whenever bit 25 (SSE) is set; bit 10 is kCpuAvx2. No downgrade applied.
uint32_t GetCpuFeatures(ICpuidSource& source = NativeCpuid());

struct CpuDetection {
  uint32_t features = kCpuFpu;
  uint32_t kind = 0;
  bool hasCpuid = false;
};
// The feature word with the Pentium II downgrade, and the processor kind.
CpuDetection DetectCpu(ICpuidSource& source);
// Reads an override of the feature word ("0x00800011" or "800011"); false when malformed.
bool ParseCpuFeatureOverride(const char* text, uint32_t& features);
// Display name of a processor kind ("Unknown" above 25).
const char* CpuKindName(uint32_t kind);

struct ClockMeasurement {
  uint64_t cycles = 0;
  uint64_t microseconds = 0;
  uint32_t rawMHz = 0;
  uint32_t roundedMHz = 0;
};

// The readings a clock measurement polls: millisecond time and the time-stamp counter.
class IClockProbe {
 public:
  virtual ~IClockProbe() = default;
  virtual uint32_t Milliseconds() = 0;
  virtual uint64_t TimeStamp() = 0;
};

// Samples of 60 ms until three estimates agree (20 at most), then the totals' MHz.
ClockMeasurement MeasureClockSpeed(IClockProbe& probe);
ClockMeasurement MeasureClockSpeed();
// MHz from cycle and microsecond totals: truncated, and rounded with the thresholds at 6.
void ComputeClockMHz(ClockMeasurement& measurement);

class CpuInfo {
 public:
  CpuInfo();  // detects on the first construction only
  // Measured MHz, 0 without CPUID or time-stamp counter.
  static uint32_t GetClockMHz();
  // The display name of CpuKind; empty without CPUID.
  static std::string GetName();
};

namespace {
[[maybe_unused]] CpuInfo g_cpuInfoDetection;
}
