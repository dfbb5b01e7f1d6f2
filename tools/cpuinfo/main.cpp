// cpuinfo: prints the processor's vendor, kind, feature word and clock speed as the engine sees
// them.
#include <cstdio>

#include "common/ToolArgs.h"
#include "common/ToolMain.h"
#include "platform/CpuInfo.h"

namespace {

// Prints the processor values held by the engine's CPU module, one labelled line each, and accepts
// nothing but --help on its command line.
const char kUsage[] =
    "usage: cpuinfo\n"
    "prints the processor's vendor, kind, feature word and clock speed as the engine sees\n"
    "them; OMBRA_CPU_FEATURES (hex) replaces the detected feature word.\n";

int Run(int argc, char** argv) {
  tools::CToolArgs args("cpuinfo", kUsage);
  if (!args.Parse(argc, argv, {})) return args.Status();
  if (!args.Operands().empty()) return args.Bad("takes no operand");
  static const char* const kVendors[] = {"Intel", "Cyrix", "AMD"};
  int vendor = GetCpuVendor();
  // The range test keeps the index inside the three names; any other vendor number prints as
  // "other".
  std::printf("vendor: %s\n", vendor >= 0 && vendor <= 2 ? kVendors[vendor] : "other");
  std::printf("kind: %u %s\n", CpuKind, CpuInfo::GetName().c_str());
  // Padded to eight digits, so a word of 0x1F shows as 0x0000001F.
  std::printf("features: 0x%08X\n", CpuFeatureFlags);
  std::printf("clock: %u MHz\n", CpuInfo::GetClockMHz());
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("cpuinfo", argc, argv, Run); }
