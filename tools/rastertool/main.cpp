// rastertool: prints the span variant table, and which row the Rasterizer installs for a state
// on a target format and processor kind.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/ToolArgs.h"
#include "common/ToolMain.h"
#include "image/MipImage.h"
#include "image/PixelFormat.h"
#include "raster/PaletteTexture.h"
#include "raster/Rasterizer.h"

using namespace Vorngen;

namespace {

const char kUsage[] =
    "usage: rastertool table\n"
    "       rastertool select MASK TARGET KIND\n"
    "  MASK    requested state (0x806, ...)\n"
    "  TARGET  pixel format of the colour image (r5g6b5, r5g5b5, z16, r8g8b8, ...)\n"
    "  KIND    processor kind: 1 plain C, 2 FPU, 4 MMX, 8 Pentium II, 16 K6-3D, 32 SSE\n";

// Base 0 lets the prefix choose the notation: 16, 0x10 and 020 all give 16. The whole text must be
// used up, and empty text needs its own test because strtoul then stops at the terminating zero.
// value is written only on success.
bool ParseNumber(const char* text, uint32_t& value) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 0);
  if (!*text || *end || v > 0xffffffffu) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

// The name must match exactly, case included; format is left alone when no row has it.
bool FindFormat(const char* name, CPixelFormat& format) {
  int count = 0;
  const PixelFormatRow* rows = PixelFormatTable(&count);
  for (int i = 0; i < count; ++i)
    if (std::strcmp(rows[i].name, name) == 0) {
      format = rows[i].format;
      return true;
    }
  return false;
}

int Table() {
  std::printf("row  format  mask        name\n");
  for (int i = 0; i < kSpanTableSize; ++i)
    std::printf("%3d  0x%04x  0x%08x  %s\n", i, SpanTable[i].format, SpanTable[i].mask,
                SpanTable[i].name);
  return 0;
}

// Binds a target of the format and whatever images the state reads, then asks for the state.
int Select(const char* maskText, const char* targetName, const char* kindText) {
  uint32_t mask = 0, kind = 0;
  CPixelFormat targetFormat;
  // Text that is not a number ends with status 2, while a well-formed request for an unknown
  // format or kind ends with 1.
  if (!ParseNumber(maskText, mask)) {
    std::fprintf(stderr, "rastertool: MASK is a number (0x806, ...), not '%s'\n", maskText);
    return 2;
  }
  if (!ParseNumber(kindText, kind)) {
    std::fprintf(stderr, "rastertool: KIND is a number (1, 2, 4, 8, 16 or 32), not '%s'\n",
                 kindText);
    return 2;
  }
  if (!FindFormat(targetName, targetFormat)) {
    std::fprintf(stderr, "rastertool: unknown pixel format %s\n", targetName);
    return 1;
  }
  // The kind is turned into processor features and back; a number that does not return unchanged
  // is not a kind of its own.
  if (ProcessorKindFromFeatures(FeaturesForProcessorKind(kind)) != kind) {
    std::fprintf(stderr, "rastertool: no processor kind %s\n", kindText);
    return 1;
  }
  Rasterizer rasterizer;
  rasterizer.SetProcessorKind(FeaturesForProcessorKind(kind));
  CMipImage target(16, 16, targetFormat);
  rasterizer.SetClipRect(CIntRect(0, 0, 15, 15));
  rasterizer.SetTarget(&target);
  // The depth image is made in every case but attached only if the state interpolates or tests Z.
  CMipImage depth(16, 16,
                  (mask & rsZi32b15) ? CPixelFormat(kFormatZ16) : rasterizer.GetZBufferFormat());
  if (mask & (rsInterpolateZ | rsZBuffer)) rasterizer.SetZBuffer(&depth);
  const bool sixteen = targetFormat.bitsPerPixel == 16;
  // The first match decides: a shadow map needs Z16, then 32-bit texels, then the target's own
  // format if it has 16 bits. For a deeper target the plain texture is R5G6B5.
  CMipImage texture(8, 8,
                    (mask & rsShadowMap16) ? CPixelFormat(kFormatZ16)
                    : (mask & rsTexture32) ? CPixelFormat(kFormatA8R8G8B8)
                    : sixteen              ? targetFormat
                                           : CPixelFormat(kFormatR5G6B5));
  CPaletteTexture paletteTexture;
  // An 8-bit texture state takes the palette texture. If that cannot be created, control falls to
  // the next test, which binds the plain texture when the state also has one of its bits.
  if ((mask & rsTexture8) && paletteTexture.Create(8, 8, nullptr, 0))
    paletteTexture.Bind(rasterizer);
  else if (mask & (rsTextured | rsShadowMap16))
    rasterizer.SetTexture(&texture);
  // The target, depth and texture are bound before the state is requested, and the row is read
  // only afterwards. Nothing is drawn.
  rasterizer.BeginFrame();
  rasterizer.SetState(mask);
  const SpanVariant* row = rasterizer.GetVariant();
  const SpanContext& c = rasterizer.Context();
  // State and format come from the rasterizer's context after SetState, not from the arguments, so
  // they show what it settled on.
  std::printf("row %d \"%s\" state 0x%08x format 0x%04x (request 0x%04x)\n", SpanRowIndex(row),
              row->name, c.mState, c.nFormat, rasterizer.GetRequestFormat());
  return 0;
}

int Run(int argc, char** argv) {
  tools::CToolArgs args("rastertool", kUsage);
  if (!args.Parse(argc, argv, {})) return args.Status();
  const std::vector<std::string>& o = args.Operands();
  const std::string command = o.empty() ? "" : o[0];
  if (command == "table" && o.size() == 1) return Table();
  // The four operands are the command itself, MASK, TARGET and KIND.
  if (command == "select" && o.size() == 4) return Select(o[1].c_str(), o[2].c_str(), o[3].c_str());
  return args.Usage();
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("rastertool", argc, argv, Run); }
