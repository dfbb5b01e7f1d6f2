// cpuinfo: prints the processor's vendor, kind, feature word and clock speed as the engine sees
// them.
#include <cstdio>
#include <cstring>

#include "platform/CpuInfo.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
    std::fputs(
        "usage: cpuinfo\n"
        "prints the processor's vendor, kind, feature word and clock speed as the engine sees\n"
        "them; OMBRA_CPU_FEATURES (hex) replaces the detected feature word.\n",
        help ? stdout : stderr);
    return help ? 0 : 2;
  }
  static const char* const kVendors[] = {"Intel", "Cyrix", "AMD"};
  int vendor = GetCpuVendor();
  std::printf("vendor: %s\n", vendor >= 0 && vendor <= 2 ? kVendors[vendor] : "other");
  std::printf("kind: %u %s\n", CpuKind, CpuInfo::GetName().c_str());
  std::printf("features: 0x%08X\n", CpuFeatureFlags);
  std::printf("clock: %u MHz\n", CpuInfo::GetClockMHz());
  return 0;
}
