// Processor identification from CPUID, the override of the feature word and the clock
// measurement with the time-stamp counter.
#include "platform/CpuInfo.h"

#include <cstdlib>
#include <cstring>

#include "host/Clock.h"

// Turns CPUID answers into a feature word and a processor kind, and finds the clock speed by
// counting time-stamp cycles over polled milliseconds. DetectCpu reads the vendor first, then
// builds the word, then picks the kind by family, features or signature. The CpuInfo constructor
// runs it once, lets the environment replace the word and stores the results in the globals.
// GetName reads those globals, while GetClockMHz queries the processor again.
uint32_t CpuFeatureFlags = 0;
uint32_t CpuKind = 0;

namespace {

// Constant initialisation makes this false before any file's g_cpuInfoDetection is constructed, so
// whichever comes first detects and the rest return.
bool g_detected = false;
bool g_hasCpuid = false;

class CNativeCpuid : public ICpuidSource {
 public:
  bool HasCpuid() override { return host::HasCpuid(); }
  host::CpuidRegisters Query(uint32_t leaf) override { return host::Cpuid(leaf); }
  uint64_t EnabledRegisterState() override { return host::ReadEnabledRegisterState(); }
};

class CNativeClockProbe : public IClockProbe {
 public:
  uint32_t Milliseconds() override { return host::TimeGetTime(); }
  uint64_t TimeStamp() override { return host::ReadTimeStampCounter(); }
};

constexpr uint32_t kAmdFromExtended = kCpuMmxExtensions | kCpu3DNowExtensions | kCpu3DNow;

// Intel kinds by family index (family and processor type).
constexpr uint32_t kIntelNoMmx[8] = {1, 1, 2, 3, 4, 5, 7, 11};
constexpr uint32_t kIntelMmxNoSse[9] = {1, 1, 2, 3, 4, 6, 8, 9, 10};

struct SignatureKind {
  uint32_t signature;  // family and model, extended fields zero
  uint32_t kind;
};
constexpr SignatureKind kAmdKinds[] = {
    {0x400, 12}, {0x500, 13}, {0x510, 14}, {0x520, 15}, {0x530, 16},
    {0x560, 17}, {0x570, 18}, {0x580, 19}, {0x590, 20}, {0x610, 21},
};
constexpr SignatureKind kCyrixKinds[] = {{0x520, 22}, {0x440, 23}, {0x600, 24}, {0x540, 25}};

const char* const kKindNames[26] = {
    "Unknown",
    "Intel 8086",
    "Intel 80286",
    "Intel 80386",
    "Intel 80486",
    "Intel Pentium",
    "Intel Pentium MMX",
    "Intel Pentium Pro",
    "Intel Pentium II",
    "Intel Pentium III",
    "Intel Pentium IV",
    "Intel Pentium Pro+",
    "AMD 486/5X86",
    "AMD K5 Model 0",
    "AMD K5 Model 1",
    "AMD K5 Model 2",
    "AMD K5 Model 3",
    "AMD K6 Model 6",
    "AMD K6 Model 7",
    "AMD K6-2 Model 8",
    "AMD K6-III Model 9",
    "AMD K7 Model 1",
    "Cyrix 6x86",
    "Cyrix MediaGX",
    "Cyrix 6x86MX / M II",
    "Cyrix GXm",
};

// AVX2 instructions, and the system saving the SSE and AVX registers (XCR0 bits 1 and 2).
bool HasUsableAvx2(ICpuidSource& source) {
  constexpr uint32_t kOsxsave = 1u << 27, kAvx = 1u << 28, kAvx2 = 1u << 5;
  const uint32_t ecx = source.Query(1).ecx;
  // XCR0 may be read only once OSXSAVE is known to be set; without it the reading instruction
  // faults.
  if ((ecx & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) return false;
  if ((source.EnabledRegisterState() & 6) != 6) return false;
  // Leaf 7 exists only if leaf 0 reports a highest basic leaf of at least 7; asking past the end
  // can return another leaf's data.
  return source.Query(0).eax >= 7 && (source.Query(7).ebx & kAvx2) != 0;
}

// Family and model with the extended family and model fields, so that a modern processor never
// matches the table of an old one.
uint32_t FullFamilyModel(ICpuidSource& source) { return source.Query(1).eax & 0x0FFF0FF0u; }

// Only exact matches count, and 0 means unknown. On AMD, EAX 0x0000058C masks to 0x580 and gives
// kind 19; 0x00800F12 masks to 0x00800F10 and gives 0.
template <size_t N>
uint32_t KindBySignature(const SignatureKind (&table)[N], uint32_t familyModel) {
  for (const SignatureKind& row : table)
    if (row.signature == familyModel) return row.kind;
  return 0;
}

}  // namespace

ICpuidSource& NativeCpuid() {
  // Built on first use, so the CpuInfo constructor can call it during static initialisation,
  // whatever the order of files.
  static CNativeCpuid source;
  return source;
}

uint16_t HasCpuid(ICpuidSource& source) { return source.HasCpuid() ? 1 : 0; }

int GetCpuVendor(ICpuidSource& source) {
  host::CpuidRegisters r = source.Query(0);
  char vendor[12];
  // The vendor text lies in EBX, EDX, ECX order and has no terminator, hence the 12-byte compares.
  std::memcpy(vendor, &r.ebx, 4);
  std::memcpy(vendor + 4, &r.edx, 4);
  std::memcpy(vendor + 8, &r.ecx, 4);
  if (std::memcmp(vendor, "GenuineIntel", 12) == 0) return kCpuVendorIntel;
  if (std::memcmp(vendor, "CyrixInstead", 12) == 0) return kCpuVendorCyrix;
  if (std::memcmp(vendor, "AuthenticAMD", 12) == 0) return kCpuVendorAmd;
  return kCpuVendorOther;
}

uint16_t GetCpuSignature(ICpuidSource& source) {
  return static_cast<uint16_t>(source.Query(1).eax & 0xFFFF);
}

uint32_t GetCpuFeatures(ICpuidSource& source) {
  uint32_t word = source.Query(1).edx & ~kCpu3DNow;
  if (GetCpuVendor(source) == kCpuVendorAmd) {
    word &= ~kAmdFromExtended;  // those bits mean other things in leaf 1
    if (source.Query(0x80000000u).eax >= 0x80000001u)
      word |= source.Query(0x80000001u).edx & kAmdFromExtended;
  }
  // SSE brings the MMX extensions with it. This must follow the AMD masking, which clears the bit.
  if (word & kCpuSse) word |= kCpuMmxExtensions;
  word &= ~kCpuAvx2;  // reserved in leaf 1
  if (HasUsableAvx2(source)) word |= kCpuAvx2;
  return word;
}

CpuDetection DetectCpu(ICpuidSource& source) {
  CpuDetection result;
  result.hasCpuid = source.HasCpuid();
  if (!result.hasCpuid) return result;
  switch (GetCpuVendor(source)) {
    case kCpuVendorIntel: {
      uint16_t signature = GetCpuSignature(source);
      uint32_t word = GetCpuFeatures(source);
      // The low four bits are the family and the processor type sits above them: 0x0543 gives 5,
      // but 0x1543 gives 21, past both tables, so kind 0.
      uint32_t family = (signature >> 8) & 0xFF;
      if (!(word & kCpuMmx)) {
        result.kind = family < 8 ? kIntelNoMmx[family] : 0;
      } else if (!(word & kCpuSse)) {
        result.kind = family < 9 ? kIntelMmxNoSse[family] : 0;
      } else if (FullFamilyModel(source) == 0x670 && (signature & 0xF) < 2) {
        result.kind = 8;  // early Pentium III steppings run as a Pentium II
        // Clears bits 25 and 22: SSE, and the MMX extensions that GetCpuFeatures added because of
        // it. Signature 0x671 lands here, 0x672 does not.
        word &= 0xFDBFFFFFu;
      } else {
        result.kind = (word & kCpuSse2) ? 10 : 9;
      }
      result.features = word;
      break;
    }
    case kCpuVendorCyrix:
      result.features = GetCpuFeatures(source);
      result.kind = KindBySignature(kCyrixKinds, FullFamilyModel(source));
      break;
    case kCpuVendorAmd:
      result.features = GetCpuFeatures(source);
      result.kind = KindBySignature(kAmdKinds, FullFamilyModel(source));
      break;
    // Other vendors keep the defaults, the FPU bit alone and kind 0, though hasCpuid is true.
    default:
      break;
  }
  return result;
}

bool ParseCpuFeatureOverride(const char* text, uint32_t& features) {
  if (!text) return false;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
  if (!*text) return false;
  uint32_t value = 0;
  int digits = 0;
  for (; *text; ++text) {
    char c = *text;
    uint32_t d;
    if (c >= '0' && c <= '9')
      d = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<uint32_t>(c - 'A' + 10);
    else
      return false;
    // Leading zeros count as digits. With eight at most, the shift below never drops a bit, and
    // features is written only on success.
    if (++digits > 8) return false;
    value = value << 4 | d;
  }
  features = value;
  return true;
}

const char* CpuKindName(uint32_t kind) { return kind < 26 ? kKindNames[kind] : "Unknown"; }

void ComputeClockMHz(ClockMeasurement& m) {
  if (m.microseconds == 0) {
    m.rawMHz = m.roundedMHz = 0;
    return;
  }
  const uint64_t c = m.cycles;
  const uint64_t t = m.microseconds;
  uint64_t raw = c / t;
  uint64_t tenths = 10 * c / t;
  // This is the hundredths digit alone, and both digits round up only from 6. For 733.56 MHz,
  // tenths is 7335 and the digit 6, so tenths becomes 7336 and the result 734; 733.55 stays 733.
  uint64_t hundredths = 100 * c / t - 10 * tenths;
  if (hundredths >= 6) ++tenths;
  m.rawMHz = static_cast<uint32_t>(raw);
  m.roundedMHz = static_cast<uint32_t>(raw + (tenths - 10 * raw >= 6 ? 1 : 0));
}

ClockMeasurement MeasureClockSpeed(IClockProbe& probe) {
  ClockMeasurement m;
  int64_t estimates[3] = {0, 0, 0};
  for (int sample = 1; sample <= 20; ++sample) {
    uint32_t t0 = probe.Milliseconds();
    uint32_t t1;
    // Normally ends just after a tick, so the counter is read near a millisecond edge. Unsigned
    // differences stay right when the millisecond time wraps.
    do t1 = probe.Milliseconds();
    while (t1 - t0 < 3);
    uint64_t s0 = probe.TimeStamp();
    uint32_t t2;
    do t2 = probe.Milliseconds();
    while (t2 - t1 < 60);
    uint64_t s1 = probe.TimeStamp();

    uint64_t cycles = s1 - s0;
    uint64_t micro = static_cast<uint64_t>(t2 - t1) * 1000;
    m.cycles += cycles;
    m.microseconds += micro;
    uint64_t estimate = cycles / micro + (cycles % micro > micro / 2 ? 1 : 0);
    estimates[0] = estimates[1];
    estimates[1] = estimates[2];
    estimates[2] = static_cast<int64_t>(estimate);
    if (sample >= 3) {
      int64_t sum = estimates[0] + estimates[1] + estimates[2];
      bool agree = true;
      // Each estimate must be within 1 of the mean, tested without dividing: 1000, 1001, 1002
      // agree (sum 3003, largest gap 3); 1000, 1000, 1002 do not (3006 - 3002 = 4).
      for (int64_t e : estimates) agree = agree && std::llabs(3 * e - sum) <= 3;
      if (agree) break;
    }
  }
  ComputeClockMHz(m);
  return m;
}

ClockMeasurement MeasureClockSpeed() {
  CNativeClockProbe probe;
  return MeasureClockSpeed(probe);
}

CpuInfo::CpuInfo() {
  if (g_detected) return;
  g_detected = true;
  CpuDetection detected = DetectCpu(NativeCpuid());
  uint32_t forced;
  // The override comes after DetectCpu, so it replaces the downgraded word too; kind and hasCpuid
  // stay as detected.
  if (ParseCpuFeatureOverride(std::getenv("OMBRA_CPU_FEATURES"), forced))
    detected.features = forced;
  g_hasCpuid = detected.hasCpuid;
  CpuFeatureFlags = detected.features;
  CpuKind = detected.kind;
}

uint32_t CpuInfo::GetClockMHz() {
  // Asks the processor, not CpuFeatureFlags, so an override has no effect here. Measuring then
  // polls for at least three samples, about 189 ms.
  if (!HasCpuid() || !(GetCpuFeatures() & kCpuTimeStamp)) return 0;
  return MeasureClockSpeed().roundedMHz;
}

std::string CpuInfo::GetName() {
  if (!g_hasCpuid) return {};
  return CpuKindName(CpuKind);
}
