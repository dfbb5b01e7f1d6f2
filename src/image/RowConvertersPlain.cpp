// Plain forms of the frame row converters: every pixel through the shared per-pixel loops.
#include "image/RowConverters.h"
#include "image/RowConvertersShared.h"

namespace Vorngen {
namespace {

using namespace rowconverters;

struct PlainSteps {
  static int Copy32(const uint32_t*, uint32_t*, int) { return 0; }
  static int Spread565(const uint16_t*, uint32_t*, int) { return 0; }
  static int Copy24(const uint8_t*, uint32_t*, int) { return 0; }
  static int Dither32(const uint32_t*, uint16_t*, int, int, bool) { return 0; }
  static int Dither24(const uint8_t*, uint16_t*, int, int, bool, int) { return 0; }
};

constexpr RowConverters kPlain = MakeRowConverters<PlainSteps>();

}  // namespace

const RowConverters& PlainRowConverters() { return kPlain; }

}  // namespace Vorngen
