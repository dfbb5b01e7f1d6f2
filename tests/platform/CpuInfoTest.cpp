/*
 * Checks processor detection, clock measurement and the cpuinfo tool. Detection runs against
 * recorded CPUID answers, so processors of many kinds can be tried on one machine, and is then
 * compared with the real processor. The clock tests feed scripted time and counter readings, which
 * makes the number of samples and the computed speeds exact. The global feature word and kind are
 * already filled when the tests start, and the one test that changes them puts them back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/CpuInfo.h"
#include "support/ToolRun.h"

namespace {

// CPUID answers recorded from a processor: vendor, leaf 1 EAX/EDX and leaf 0x80000001 EDX;
// SetAvxState adds leaf 1 ECX, leaf 7 EBX and XCR0.
class RecordedCpuid : public ICpuidSource {
 public:
  // CPUID leaf 0 gives the vendor text in the order EBX, EDX, ECX, so "GenuineIntel" is stored as
  // "Genu", "ineI" and "ntel". EAX holds the highest basic leaf, here 1, so leaf 7 must not be
  // asked for unless SetAvxState raises it.
  RecordedCpuid(const char* vendor, uint32_t signature, uint32_t edx, uint32_t maxExtended = 0,
                uint32_t extendedEdx = 0, bool hasCpuid = true)
      : m_hasCpuid(hasCpuid) {
    host::CpuidRegisters leaf0;
    leaf0.eax = 1;
    std::memcpy(&leaf0.ebx, vendor, 4);
    std::memcpy(&leaf0.edx, vendor + 4, 4);
    std::memcpy(&leaf0.ecx, vendor + 8, 4);
    m_leaves[0] = leaf0;
    m_leaves[1].eax = signature;
    m_leaves[1].edx = edx;
    m_leaves[0x80000000u].eax = maxExtended;
    // Recorded only when the highest extended leaf reaches it. Asking for it on a processor that
    // doesn't announce it then fails in Query.
    if (maxExtended >= 0x80000001u) m_leaves[0x80000001u].edx = extendedEdx;
  }
  void SetAvxState(uint32_t maxLeaf, uint32_t leaf1Ecx, uint32_t leaf7Ebx, uint64_t xcr0) {
    m_leaves[0].eax = maxLeaf;
    m_leaves[1].ecx = leaf1Ecx;
    // With a highest leaf of 6 nothing is stored, so a query for leaf 7 fails the test instead of
    // returning the given EBX value.
    if (maxLeaf >= 7) m_leaves[7].ebx = leaf7Ebx;
    m_xcr0 = xcr0;
  }
  bool HasCpuid() override { return m_hasCpuid; }
  uint64_t EnabledRegisterState() override {
    // XGETBV is an invalid instruction unless OSXSAVE, bit 27 of leaf 1 ECX, is set. Reading the
    // state without checking that bit would crash on such a processor, so it counts as a failure
    // here.
    if (!(m_leaves[1].ecx & (1u << 27))) ADD_FAILURE() << "XGETBV without OSXSAVE";
    return m_xcr0;
  }
  // Any leaf that wasn't recorded fails the test, so the cases check which leaves the detection
  // asks for as well as what it makes of them.
  host::CpuidRegisters Query(uint32_t leaf) override {
    auto it = m_leaves.find(leaf);
    if (it != m_leaves.end()) return it->second;
    ADD_FAILURE() << "unexpected leaf " << std::hex << leaf;
    return {};
  }

 private:
  bool m_hasCpuid;
  std::map<uint32_t, host::CpuidRegisters> m_leaves;
  uint64_t m_xcr0 = 0;
};

constexpr uint32_t kFpuTscCmov = kCpuFpu | kCpuTimeStamp | kCpuCmov;
constexpr uint32_t kAcpi = 1u << 22;  // what leaf 1 bit 22 means on current processors
// Leaf 1 can set this bit, but the expected words of the modern Intel and Zen cases leave it out.
constexpr uint32_t kPbe = 1u << 31;

TEST(CpuDetection, KindsAndFeatureWordsFromRecordedAnswers) {
  struct Case {
    const char* label;
    std::shared_ptr<RecordedCpuid> cpu;
    uint32_t kind;
    uint32_t features;
  };
  const uint32_t p3 = kFpuTscCmov | kCpuMmx | kCpuSse;
  const uint32_t modern = kFpuTscCmov | kCpuMmx | kCpuSse | kCpuSse2 | kAcpi | kPbe;
  // Bit 11 is set in the recorded answer but missing from the word expected for the K6-2, so
  // unknown extended bits must be filtered out. Bit 29 in zenExt serves the same purpose.
  const uint32_t k62Ext = kCpuMmx | kCpu3DNow | (1u << 11);
  const uint32_t zen = kFpuTscCmov | kCpuMmx | kCpuSse | kCpuSse2;
  const uint32_t zenExt = kCpuMmxExtensions | kCpuMmx | (1u << 29);
  // A signature holds stepping, model and family in its low three hex digits, so 0x0672 is family
  // 6, model 7, stepping 2. One step lower, 0x0671 is reported as kind 8 and loses SSE and bit 22.
  // The signature 0x000A0671 has the same low digits, but its higher bits must keep it out of that
  // rule.
  const Case cases[] = {
      {"Pentium", std::make_shared<RecordedCpuid>("GenuineIntel", 0x052C, kFpuTscCmov), 5,
       kFpuTscCmov},
      {"Pentium MMX",
       std::make_shared<RecordedCpuid>("GenuineIntel", 0x0543, kFpuTscCmov | kCpuMmx), 6,
       kFpuTscCmov | kCpuMmx},
      {"Pentium Pro", std::make_shared<RecordedCpuid>("GenuineIntel", 0x0619, kFpuTscCmov), 7,
       kFpuTscCmov},
      {"Pentium II", std::make_shared<RecordedCpuid>("GenuineIntel", 0x0652, kFpuTscCmov | kCpuMmx),
       8, kFpuTscCmov | kCpuMmx},
      {"family 7 no MMX", std::make_shared<RecordedCpuid>("GenuineIntel", 0x0700, kCpuFpu), 11,
       kCpuFpu},
      {"family 8 MMX no SSE", std::make_shared<RecordedCpuid>("GenuineIntel", 0x0800, kCpuMmx), 10,
       kCpuMmx},
      {"family index beyond the table",
       std::make_shared<RecordedCpuid>("GenuineIntel", 0x0F00, kCpuFpu), 0, kCpuFpu},
      {"Pentium III 0x672", std::make_shared<RecordedCpuid>("GenuineIntel", 0x0672, p3), 9,
       p3 | kCpuMmxExtensions},
      {"Pentium III 0x671 runs as a Pentium II",
       std::make_shared<RecordedCpuid>("GenuineIntel", 0x0671, p3 | kAcpi), 8, p3 & ~kCpuSse},
      {"modern Intel whose low signature looks like 0x671",
       std::make_shared<RecordedCpuid>("GenuineIntel", 0x000A0671, modern), 10, modern & ~kPbe},
      {"Pentium 4", std::make_shared<RecordedCpuid>("GenuineIntel", 0x0F29, modern), 10,
       modern & ~kPbe},
      {"K6-2",
       std::make_shared<RecordedCpuid>("AuthenticAMD", 0x058C, kCpuFpu | kCpuTimeStamp | kCpuMmx,
                                       0x80000001u, k62Ext),
       19, kCpuFpu | kCpuTimeStamp | kCpuMmx | kCpu3DNow},
      {"K7 model 1",
       std::make_shared<RecordedCpuid>(
           "AuthenticAMD", 0x0612, kFpuTscCmov | kCpuMmx, 0x80000004u,
           kCpuMmx | kCpuMmxExtensions | kCpu3DNow | kCpu3DNowExtensions),
       21, kFpuTscCmov | kCpuMmx | kCpuMmxExtensions | kCpu3DNow | kCpu3DNowExtensions},
      {"Zen: leaf 1 bits 22/30/31 ignored, MmxExt from the extended leaf",
       std::make_shared<RecordedCpuid>("AuthenticAMD", 0x00A20F10, zen | kAcpi | (1u << 30) | kPbe,
                                       0x80000021u, zenExt),
       0, zen | kCpuMmxExtensions},
      {"AMD without the extended leaf",
       std::make_shared<RecordedCpuid>("AuthenticAMD", 0x0500, kCpuFpu | kAcpi, 0x80000000u), 13,
       kCpuFpu},
      {"Cyrix 6x86", std::make_shared<RecordedCpuid>("CyrixInstead", 0x0520, kCpuFpu), 22, kCpuFpu},
      {"Cyrix unknown model", std::make_shared<RecordedCpuid>("CyrixInstead", 0x0530, kCpuFpu), 0,
       kCpuFpu},
      {"other vendor", std::make_shared<RecordedCpuid>("HygonGenuine", 0x0F00, modern), 0, kCpuFpu},
      {"no CPUID", std::make_shared<RecordedCpuid>("GenuineIntel", 0x0672, p3, 0, 0, false), 0,
       kCpuFpu},
  };
  for (const Case& c : cases) {
    CpuDetection d = DetectCpu(*c.cpu);
    EXPECT_EQ(d.kind, c.kind) << c.label;
    EXPECT_EQ(d.features, c.features) << c.label << std::hex << " got 0x" << d.features;
  }
}

TEST(CpuDetection, FeatureQueryAppliesNoDowngrade) {
  RecordedCpuid p3("GenuineIntel", 0x0671, kFpuTscCmov | kCpuMmx | kCpuSse | kPbe);
  // DetectCpu takes SSE away from signature 0x0671, but this query keeps it. The extensions bit is
  // expected although leaf 1 didn't set it, and bit 31 is removed.
  EXPECT_EQ(GetCpuFeatures(p3), kFpuTscCmov | kCpuMmx | kCpuSse | kCpuMmxExtensions);
  EXPECT_EQ(GetCpuSignature(p3), 0x0671);
  EXPECT_EQ(GetCpuVendor(p3), kCpuVendorIntel);
  RecordedCpuid amd("AuthenticAMD", 0x0610, 0);
  EXPECT_EQ(GetCpuVendor(amd), kCpuVendorAmd);
  RecordedCpuid cyrix("CyrixInstead", 0x0610, 0);
  EXPECT_EQ(GetCpuVendor(cyrix), kCpuVendorCyrix);
  // Differs from the Intel text only in the last letter, so all twelve characters have to be
  // compared.
  RecordedCpuid other("GenuineIntex", 0x0610, 0);
  EXPECT_EQ(GetCpuVendor(other), kCpuVendorOther);
}

TEST(CpuDetection, Avx2BitNeedsTheInstructionsAndTheSavedRegisters) {
  // 3 shifted by 27 sets bits 27 and 28 of leaf 1 ECX, OSXSAVE and AVX.
  constexpr uint32_t kOsxsaveAvx = 3u << 27, kLeaf7Avx2 = 1u << 5;
  struct Case {
    const char* label;
    uint32_t leaf1Edx, maxLeaf, leaf1Ecx, leaf7Ebx;
    uint64_t xcr0;
    bool avx2;
  };
  // XCR0 needs bits 1 and 2, for the XMM and YMM registers: 0xE7 and 0x7 have both, while 0x3
  // lacks bit 2. In the OSXSAVE case XCR0 would look usable, but it must not be read at all. The
  // last case sets the bit of kCpuAvx2 in leaf 1 EDX, which must not leak into the result.
  const Case cases[] = {
      {"usable", 0, 0x10, kOsxsaveAvx, kLeaf7Avx2, 0xE7, true},
      {"system keeps no YMM state", 0, 0x10, kOsxsaveAvx, kLeaf7Avx2, 0x3, false},
      {"no AVX2 in leaf 7", 0, 0x10, kOsxsaveAvx, 0, 0x7, false},
      {"no leaf 7", 0, 6, kOsxsaveAvx, kLeaf7Avx2, 0x7, false},
      {"no OSXSAVE", 0, 0x10, 1u << 28, kLeaf7Avx2, 0x7, false},
      {"reserved leaf 1 bit 10 is not taken", kCpuAvx2, 1, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    for (const char* vendor : {"GenuineIntel", "AuthenticAMD"}) {
      // The highest extended leaf is 0x80000000, so the AMD runs must do without leaf 0x80000001.
      RecordedCpuid cpu(vendor, 0x0F29, kFpuTscCmov | kCpuMmx | kCpuSse | kCpuSse2 | c.leaf1Edx,
                        0x80000000u);
      cpu.SetAvxState(c.maxLeaf, c.leaf1Ecx, c.leaf7Ebx, c.xcr0);
      EXPECT_EQ((GetCpuFeatures(cpu) & kCpuAvx2) != 0, c.avx2) << c.label << " " << vendor;
      EXPECT_EQ((DetectCpu(cpu).features & kCpuAvx2) != 0, c.avx2) << c.label << " " << vendor;
    }
  }
}

TEST(CpuDetection, RealMachineIsDetectedBeforeMain) {
  CpuDetection d = DetectCpu(NativeCpuid());
  uint32_t forced;
  // A valid override in the environment replaces the global feature word but not the kind, so only
  // the feature comparison is skipped.
  if (!ParseCpuFeatureOverride(std::getenv("OMBRA_CPU_FEATURES"), forced)) {
    EXPECT_EQ(CpuFeatureFlags, d.features);
  }
  EXPECT_EQ(CpuKind, d.kind);
  EXPECT_TRUE(d.hasCpuid);
  // Every x86_64 processor has these.
  const uint32_t base =
      kCpuFpu | kCpuTimeStamp | kCpuCmov | kCpuMmx | kCpuSse | kCpuSse2 | kCpuMmxExtensions;
  EXPECT_EQ(d.features & base, base);
  // The compiler's own check serves as a second opinion on the AVX2 bit.
  EXPECT_EQ((d.features & kCpuAvx2) != 0, __builtin_cpu_supports("avx2") != 0);
  EXPECT_FALSE(CpuInfo::GetName().empty());
  if (GetCpuVendor() == kCpuVendorIntel) {
    EXPECT_EQ(d.kind, 10u);
  }
}

TEST(CpuDetection, LaterConstructionsDetectNothing) {
  const uint32_t features = CpuFeatureFlags;
  const uint32_t kind = CpuKind;
  // Values that detection would not produce here, so a second detection by the new object would
  // show. Both globals are restored below because later code in this process reads them.
  CpuFeatureFlags = ~features;
  CpuKind = 99;
  { CpuInfo again; }
  EXPECT_EQ(CpuFeatureFlags, ~features);
  EXPECT_EQ(CpuKind, 99u);
  CpuFeatureFlags = features;
  CpuKind = kind;
}

TEST(CpuDetection, KindNamesAndFeatureOverride) {
  EXPECT_STREQ(CpuKindName(0), "Unknown");
  EXPECT_STREQ(CpuKindName(9), "Intel Pentium III");
  EXPECT_STREQ(CpuKindName(20), "AMD K6-III Model 9");
  EXPECT_STREQ(CpuKindName(25), "Cyrix GXm");
  EXPECT_STREQ(CpuKindName(26), "Unknown");
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  };
  // The text is read as hexadecimal with or without a prefix, so "800011" means 0x800011. One to
  // eight digits are accepted; a bare prefix, nine digits, a leading blank or a wrong letter at
  // the end are refused.
  const Case cases[] = {{"0x00800011", true, 0x00800011},
                        {"800011", true, 0x800011},
                        {"0XFFFFFFFF", true, 0xFFFFFFFF},
                        {"1", true, 1},
                        {"", false, 0},
                        {"0x", false, 0},
                        {"0x123456789", false, 0},
                        {"12g", false, 0},
                        {" 0x1", false, 0}};
  for (const Case& c : cases) {
    uint32_t v = 0xDEAD;
    EXPECT_EQ(ParseCpuFeatureOverride(c.text, v), c.ok) << c.text;
    // The output is compared only on success, so what it holds after a refusal is left open.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  uint32_t v;
  EXPECT_FALSE(ParseCpuFeatureOverride(nullptr, v));
}

// Millisecond time that moves 1 ms per reading; counter jumps of the given sizes per sample.
class ScriptedProbe : public IClockProbe {
 public:
  explicit ScriptedProbe(std::vector<uint64_t> cyclesPerSample)
      : m_cycles(std::move(cyclesPerSample)) {}
  uint32_t Milliseconds() override { return m_ms++; }
  // Readings are taken in pairs, one at the start and one at the end of a sample. The first of a
  // pair returns the counter and then adds the jump, so the second shows a difference of exactly
  // that size. Sample n uses entry n modulo the list size.
  uint64_t TimeStamp() override {
    uint64_t value = m_counter;
    if (m_readings % 2 == 0) {
      m_counter += m_cycles[(m_readings / 2) % m_cycles.size()];
    }
    ++m_readings;
    return value;
  }
  int Samples() const { return m_readings / 2; }

 private:
  std::vector<uint64_t> m_cycles;
  uint32_t m_ms = 0xFFFFFFF0u;  // crosses the u32 wrap
  uint64_t m_counter = 0xFFFFFFF000000000ull;
  int m_readings = 0;
};

TEST(ClockMeasurement, StopsWhenThreeEstimatesAgree) {
  // 60 ms windows: 700, 701, 702 MHz agree within the rule.
  ScriptedProbe probe({42'000'000, 42'060'000, 42'120'000});
  ClockMeasurement m = MeasureClockSpeed(probe);
  EXPECT_EQ(probe.Samples(), 3);
  EXPECT_EQ(m.cycles, 126'180'000u);
  EXPECT_EQ(m.microseconds, 180'000u);
  EXPECT_EQ(m.rawMHz, 701u);

  ScriptedProbe restless({42'000'000, 48'000'000});  // 700 / 800 never agree
  MeasureClockSpeed(restless);
  // With no agreement the measurement gives up after 20 samples instead of running forever.
  EXPECT_EQ(restless.Samples(), 20);

  ScriptedProbe fast({300'000'000});  // 5 GHz: 100 x cycles is beyond 32 bits
  ClockMeasurement f = MeasureClockSpeed(fast);
  EXPECT_EQ(f.cycles, 900'000'000u);
  EXPECT_EQ(f.roundedMHz, 5000u);
  // Ten samples of each size add up to about 33 billion cycles, well past the 32-bit limit of
  // about 4.29 billion.
  ScriptedProbe veryFast({300'000'000, 3'000'600'000});  // 20 samples: totals beyond 32 bits
  EXPECT_GT(MeasureClockSpeed(veryFast).cycles, 0xFFFFFFFFull);
}

TEST(ClockMeasurement, RoundingUsesThresholdSix) {
  struct Case {
    uint64_t cycles;
    uint64_t micro;
    uint32_t raw;
    uint32_t rounded;
  };
  // The raw speed drops the fraction. For the rounded one, hundredths of 6 or more raise the
  // tenths, and tenths of 6 or more raise the MHz. So 2000.55 stays at 2000, while 2000.56 becomes
  // 2000.6 and then 2001. A zero time must give zero and not divide.
  const Case cases[] = {
      {360'000'000, 180'000, 2000, 2000},  // 100C passes 32 bits
      {200'054'000, 100'000, 2000, 2000},  // 2000.54
      {200'055'000, 100'000, 2000, 2000},  // 2000.55: hundredths 5 does not carry
      {200'056'000, 100'000, 2000, 2001},  // 2000.56: carries to tenths 6
      {200'059'000, 100'000, 2000, 2001},
      {200'060'000, 100'000, 2000, 2001},
      {200'099'000, 100'000, 2000, 2001},
      {5'000'000'000, 1'000'000, 5000, 5000},
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ClockMeasurement m;
    m.cycles = c.cycles;
    m.microseconds = c.micro;
    ComputeClockMHz(m);
    EXPECT_EQ(m.rawMHz, c.raw) << c.cycles;
    EXPECT_EQ(m.roundedMHz, c.rounded) << c.cycles;
  }
}

TEST(CpuinfoTool, PrintsVendorKindFeaturesAndClockAndHonoursTheOverride) {
  testsupport::ToolRun run = testsupport::RunTool("cpuinfo", "", "OMBRA_CPU_FEATURES=0x00800011");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string& out = run.output;
  EXPECT_NE(out.find("vendor: "), std::string::npos) << out;
  EXPECT_NE(out.find("kind: "), std::string::npos) << out;
  // The tool must print the word from the environment, whatever this machine's processor supports.
  EXPECT_NE(out.find("features: 0x00800011\n"), std::string::npos) << out;
  unsigned mhz = 0;
  size_t at = out.find("clock: ");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(std::sscanf(out.c_str() + at, "clock: %u MHz", &mhz), 1);
  EXPECT_GT(mhz, 0u);

  run = testsupport::RunTool("cpuinfo", "--help");
  EXPECT_EQ(run.status, 0);
  // A reverse search from position 0 can only match at the start, so this is a prefix check.
  EXPECT_EQ(run.output.rfind("usage: cpuinfo\n", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("OMBRA_CPU_FEATURES"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("vendor: "), std::string::npos) << run.output;
  // An unknown option is a usage error with status 2, distinct from the 0 of a normal run.
  EXPECT_EQ(testsupport::RunTool("cpuinfo", "--frobnicate").status, 2);
}

}  // namespace
