// The span variant table: row names and format words as data, each row's mask derived from its
// name, and its routines chosen from its processor family, target and mask.
#include "raster/SpanTable.h"

#include <array>
#include <string_view>
#include <utility>

#include "raster/k63d/FamilyK63D.h"
#include "raster/MmxFamily.h"
#include "raster/spans/FlatSpans.h"
#include "raster/spans/TexturedSpans.h"
#include "raster/triangles/PlainTriangles.h"

namespace Vorngen {
namespace {

// The two facts a row is written with. MakeRow works out the rest of its SpanVariant from them:
// the mask from the name, apart from the rows in kMaskExceptions, and the routines from the format
// and that mask. Adding a row therefore means writing one line in kRows, provided its name uses
// words MaskFromName knows.
struct RowSpec {
  // Processor and target are read from this word through ProcessorOf and TargetOf, never from the
  // name. The distinction matters in the K6-3D sections, where some names end in II, such as
  // Zi32Texture8FastPerspectiveSrcSubDestVarTransparency1516II, yet their 0x0610 places them with
  // the other K6-3D rows.
  SpanFormat format;
  // The spelling is input as well as a label: MaskFromName searches it for words, so renaming a
  // row can change what it draws. Names do not identify a row by themselves. Zi32b15AsmMMX3 stands
  // in the K6-3D, Pentium II and MMX sections, told apart only by the format word.
  const char* name;
};

// The position in this list is the row's number: the same index reaches kRowMask, kMaskExceptions
// and the finished SpanTable. The number in each section comment is the index of the section's
// first row, so it has to be corrected when rows are inserted above it. Too many rows do not
// compile. Too few would leave null names at the end, and a string_view cannot be made from a null
// pointer in a constant expression, so that stops the build as well.
constexpr RowSpec kRows[kSpanTableSize] = {
    // 0: plain C: wireframe, depth-only, flat
    {0x0601, "wireframe"},
    {0x0601, "Zi32b15C"},
    {0x0601, "Zi32b32C"},
    {0x0601, "Zi32FlatC"},
    {0x0601, "FlatC"},
    // 5: plain C: shadow
    {0x2001, "ShadowFlatC"},
    // 6: plain C: 15/16-bit targets
    {0x0601, "Texture8Linear1516C"},
    {0x0601, "Texture8LinearOpacity1516C"},
    {0x0601, "Texture8LinearGouraudmono1516C"},
    {0x0601, "Texture8LinearOpacityGouraudmono1516C"},
    {0x0601, "Texture8LinearAddTransparency1516C"},
    {0x0601, "Texture8LinearSrcSubDestTransparency1516C"},
    {0x0601, "Texture8LinearDestSubSrcTransparency1516C"},
    {0x0601, "Texture8LinearAddVarTransparency1516C"},
    {0x0601, "Texture8LinearSrcSubDestVarTransparency1516C"},
    {0x0601, "Texture8LinearDestSubSrcVarTransparency1516C"},
    {0x0601, "Texture8LinearVarTransparencyGouraudmono1516C"},
    {0x0601, "Texture8LinearVarTransparencyOpacityGouraudmono1516C"},
    {0x0601, "Texture8FastPerspective1516C"},
    {0x0601, "Texture8FastPerspectiveOpacity1516C"},
    {0x0601, "Texture8FastPerspectiveGouraudmono1516C"},
    {0x0601, "Texture8FastPerspectiveOpacityGouraudmono1516C"},
    {0x0601, "Texture8FastPerspectiveAddTransparency1516C"},
    {0x0601, "Texture8FastPerspectiveSrcSubDestTransparency1516C"},
    {0x0601, "Texture8FastPerspectiveDestSubSrcTransparency1516C"},
    {0x0601, "Texture8FastPerspectiveAddVarTransparency1516C"},
    {0x0601, "Texture8FastPerspectiveSrcSubDestVarTransparency1516C"},
    {0x0601, "Texture8FastPerspectiveDestSubSrcVarTransparency1516C"},
    {0x0601, "Texture8FastPerspectiveVarTransparencyGouraudmono1516C"},
    {0x0601, "Texture8FastPerspectiveVarTransparencyOpacityGouraudmono1516C"},
    {0x0601, "Zi32Texture8Linear1516C"},
    {0x0601, "Zi32Texture8LinearOpacity1516C"},
    {0x0601, "Zi32Texture8LinearGouraudmono1516C"},
    {0x0601, "Zi32Texture8LinearOpacityGouraudmono1516C"},
    {0x0601, "Zi32Texture8LinearAddTransparency1516C"},
    {0x0601, "Zi32Texture8LinearSrcSubDestTransparency1516C"},
    {0x0601, "Zi32Texture8LinearDestSubSrcTransparency1516C"},
    {0x0601, "Zi32Texture8LinearAddVarTransparency1516C"},
    {0x0601, "Zi32Texture8LinearSrcSubDestVarTransparency1516C"},
    {0x0601, "Zi32Texture8LinearDestSubSrcVarTransparency1516C"},
    {0x0601, "Zi32Texture8LinearVarTransparencyGouraudmono1516C"},
    {0x0601, "Zi32Texture8LinearVarTransparencyOpacityGouraudmono1516C"},
    {0x0601, "Zi32Texture8FastPerspective1516C"},
    {0x0601, "Zi32Texture8FastPerspectiveOpacity1516C"},
    {0x0601, "Zi32Texture8FastPerspectiveGouraudmono1516C"},
    {0x0601, "Zi32Texture8FastPerspectiveOpacityGouraudmono1516C"},
    {0x0601, "Zi32Texture8FastPerspectiveAddTransparency1516C"},
    {0x0601, "Zi32Texture8FastPerspectiveSrcSubDestTransparency1516C"},
    {0x0601, "Zi32Texture8FastPerspectiveDestSubSrcTransparency1516C"},
    {0x0601, "Zi32Texture8FastPerspectiveAddVarTransparency1516C"},
    {0x0601, "Zi32Texture8FastPerspectiveSrcSubDestVarTransparency1516C"},
    {0x0601, "Zi32Texture8FastPerspectiveDestSubSrcVarTransparency1516C"},
    {0x0601, "Zi32Texture8FastPerspectiveVarTransparency1516C"},
    {0x0601, "Zi32Texture8FastPerspectiveVarTransparencyOpacity1516C"},
    {0x0601, "Texture1516Linear1516C"},
    {0x0601, "Texture1516LinearOpacity1516C"},
    {0x0601, "Texture1516LinearGouraudmono1516C"},
    {0x0601, "Texture1516LinearOpacityGouraudmono1516C"},
    {0x0601, "Texture1516LinearAddTransparency1516C"},
    {0x0601, "Texture1516LinearSrcSubDestTransparency1516C"},
    {0x0601, "Texture1516LinearDestSubSrcTransparency1516C"},
    {0x0601, "Texture1516LinearAddVarTransparencyGouraudmono1516C"},
    {0x0601, "Texture1516LinearSrcSubDestVarTransparencyGouraudmono1516C"},
    {0x0601, "Texture1516LinearDestSubSrcVarTransparencyGouraudmono1516C"},
    {0x0601, "Texture1516LinearVarTransparencyGouraudmono1516C"},
    {0x0601, "Texture1516LinearVarTransparencyOpacityGouraudmono1516C"},
    {0x0601, "Texture1516FastPerspective1516C"},
    {0x0601, "Texture1516FastPerspectiveOpacity1516C"},
    {0x0601, "Texture1516FastPerspectiveGouraudmono1516C"},
    {0x0601, "Texture1516FastPerspectiveOpacityGouraudmono1516C"},
    {0x0601, "Texture1516FastPerspectiveAddTransparency1516C"},
    {0x0601, "Texture1516FastPerspectiveSrcSubDestTransparency1516C"},
    {0x0601, "Texture1516FastPerspectiveDestSubSrcTransparency1516C"},
    {0x0601, "Texture1516FastPerspectiveAddVarTransparencyGouraudmono1516C"},
    {0x0601, "Texture1516FastPerspectiveSrcSubDestVarTransparencyGouraudmono1516C"},
    {0x0601, "Texture1516FastPerspectiveDestSubSrcVarTransparencyGouraudmono1516C"},
    {0x0601, "Texture1516FastPerspectiveVarTransparencyGouraudmono1516C"},
    {0x0601, "Texture1516FastPerspectiveVarTransparencyOpacityGouraudmono1516C"},
    {0x0601, "Zi32Texture1516Linear1516C"},
    {0x0601, "Zi32Texture1516LinearOpacity1516C"},
    {0x0601, "Zi32Texture1516LinearGouraudmono1516C"},
    {0x0601, "Zi32Texture1516LinearOpacityGouraudmono1516C"},
    {0x0601, "Zi32Texture1516LinearAddTransparency1516C"},
    {0x0601, "Zi32Texture1516LinearSrcSubDestTransparency1516C"},
    {0x0601, "Zi32Texture1516LinearDestSubSrcTransparency1516C"},
    {0x0601, "Zi32Texture1516LinearAddVarTransparencyGouraudmono1516C"},
    {0x0601, "Zi32Texture1516LinearSrcSubDestVarTransparencyGouraudmono1516C"},
    {0x0601, "Zi32Texture1516LinearDestSubSrcVarTransparencyGouraudmono1516C"},
    {0x0601, "Zi32Texture1516LinearVarTransparencyGouraudmono1516C"},
    {0x0601, "Zi32Texture1516LinearVarTransparencyOpacityGouraudmono1516C"},
    {0x0601, "Zi32Texture1516FastPerspective1516C"},
    {0x0601, "Zi32Texture1516FastPerspectiveOpacity1516C"},
    {0x0601, "Zi32Texture1516FastPerspectiveGouraudmono1516C"},
    {0x0601, "Zi32Texture1516FastPerspectiveOpacityGouraudmono1516C"},
    {0x0601, "Zi32Texture1516FastPerspectiveAddTransparency1516C"},
    {0x0601, "Zi32Texture1516FastPerspectiveSrcSubDestTransparency1516C"},
    {0x0601, "Zi32Texture1516FastPerspectiveDestSubSrcTransparency1516C"},
    {0x0601, "Zi32Texture1516FastPerspectiveAddVarTransparencyGouraudmono1516C"},
    {0x0601, "Zi32Texture1516FastPerspectiveSrcSubDestVarTransparencyGouraudmono1516C"},
    {0x0601, "Zi32Texture1516FastPerspectiveDestSubSrcVarTransparencyGouraudmono1516C"},
    {0x0601, "Zi32Texture1516FastPerspectiveVarTransparencyGouraudmono1516C"},
    {0x0601, "Zi32Texture1516FastPerspectiveVarTransparencyOpacityGouraudmono1516C"},
    // 102: plain C: 32-bit target
    {0x1001, "Texture32Linear32C"},
    {0x1001, "Texture32LinearOpacity32C"},
    {0x1001, "Texture32LinearGouraudmono32C"},
    {0x1001, "Texture32LinearOpacityGouraudmono32C"},
    {0x1001, "Texture32FastPerspective32C"},
    {0x1001, "Texture32FastPerspectiveOpacity32C"},
    {0x1001, "Texture32FastPerspectiveGouraudmono32C"},
    {0x1001, "Texture32FastPerspectiveOpacityGouraudmono32C"},
    {0x1001, "Zi32Texture32Linear32C"},
    {0x1001, "Zi32Texture32LinearOpacity32C"},
    {0x1001, "Zi32Texture32LinearGouraudmono32C"},
    {0x1001, "Zi32Texture32LinearOpacityGouraudmono32C"},
    {0x1001, "Zi32Texture32FastPerspective32C"},
    {0x1001, "Zi32Texture32FastPerspectiveOpacity32C"},
    {0x1001, "Zi32Texture32FastPerspectiveGouraudmono32C"},
    {0x1001, "Zi32Texture32FastPerspectiveOpacityGouraudmono32C"},
    // 118: plain C: 24-bit target
    {0x0801, "Texture32Linear24C"},
    {0x0801, "Texture32LinearOpacity24C"},
    {0x0801, "Texture32LinearGouraudmono24C"},
    {0x0801, "Texture32LinearOpacityGouraudmono24C"},
    {0x0801, "Texture32FastPerspective24C"},
    {0x0801, "Texture32FastPerspectiveOpacity24C"},
    {0x0801, "Texture32FastPerspectiveGouraudmono24C"},
    {0x0801, "Texture32FastPerspectiveOpacityGouraudmono24C"},
    {0x0801, "Zi32Texture32Linear24C"},
    {0x0801, "Zi32Texture32LinearOpacity24C"},
    {0x0801, "Zi32Texture32LinearGouraudmono24C"},
    {0x0801, "Zi32Texture32LinearOpacityGouraudmono24C"},
    {0x0801, "Zi32Texture32FastPerspective24C"},
    {0x0801, "Zi32Texture32FastPerspectiveOpacity24C"},
    {0x0801, "Zi32Texture32FastPerspectiveGouraudmono24C"},
    {0x0801, "Zi32Texture32FastPerspectiveOpacityGouraudmono24C"},
    // 134: K6-3D: depth-only
    {0x0610, "Zi32b15AsmMMX3"},
    {0x0610, "Zi32b32AsmMMX3"},
    // 136: K6-3D: shadow
    {0x2010, "ShadowFlatK63D"},
    // 137: K6-3D: 15/16-bit targets
    {0x0610, "Zi32Texture8LinearGouraudmono1516K63D"},
    {0x0610, "Zi32Texture8FastPerspectiveGouraudmono1516K63D"},
    {0x0610, "Zi32Texture8LinearOpacityGouraudmono1516K63D"},
    {0x0610, "Zi32Texture8FastPerspectiveOpacityGouraudmono1516K63D"},
    {0x0610, "Zi32Texture8LinearAddTransparency1516K63D"},
    {0x0610, "Zi32Texture8FastPerspectiveAddTransparency1516K63D"},
    {0x0610, "Zi32Texture8LinearVarTransparencyGouraudmono1516K63D"},
    {0x0610, "Zi32Texture8FastPerspectiveVarTransparencyGoudmono1516K63D"},
    {0x0610, "Zi32Texture8LinearVarTransparencyOpacityGouraudmono1516K63D"},
    {0x0610, "Zi32Texture8FastPerspectiveVarTransparencyOpacityGoudm156K6"},
    {0x0610, "Zi32Texture8Linear1516K63D"},
    {0x0610, "Zi32Texture8FastPerspective1516K63D"},
    {0x0610, "Zi32Texture8LinearOpacity1516K63D"},
    {0x0610, "Zi32Texture8FastPerspectiveOpacity1516K63D"},
    {0x0610, "Zi32Texture8LinearAddTransparencyGouraudmono1516K63D"},
    {0x0610, "Zi32Texture8FastPerspectiveAddTransparencyGoudmono1516K63D"},
    {0x0610, "Zi32Texture8LinearSrcSubDestTransparency1516K63D"},
    {0x0610, "Zi32Texture8FastPerspectiveSrcSubDestTransparency1516K63D"},
    {0x0610, "Zi32Texture8LinearDestSubSrcTransparency1516K63D"},
    {0x0610, "Zi32Texture8FastPerspectiveDestSubSrcTransparency1516K63D"},
    {0x0610, "Zi32Texture8LinearAddVarTransparency1516K63D"},
    {0x0610, "Zi32Texture8FastPerspectiveAddVarTransparency1516K63D"},
    {0x0610, "Zi32Texture8LinearSrcSubDestVarTransparency1516K63D"},
    {0x0610, "Zi32Texture8FastPerspectiveSrcSubDestVarTransparency1516II"},
    {0x0610, "Zi32Texture8LinearDestSubSrcVarTransparency1516K63D"},
    {0x0610, "Zi32Texture8FastPerspectiveDestSubSrcVarTransparency1516II"},
    {0x0610, "Texture8LinearAddVarTransparency1516K63D"},
    {0x0610, "Texture8FastPerspectiveAddVarTransparency1516K63D"},
    {0x0610, "Texture8LinearSrcSubDestVarTransparency1516K63D"},
    {0x0610, "Texture8FastPerspectiveSrcSubDestVarTransparency1516K63D"},
    {0x0610, "Texture8LinearDestSubSrcVarTransparency1516K63D"},
    {0x0610, "Texture8FastPerspectiveDestSubSrcVarTransparency1516K63D"},
    {0x0610, "Texture8LinearGouraudmono1516K63D"},
    {0x0610, "Texture8FastPerspectiveGouraudmono1516K63D"},
    {0x0610, "Texture8LinearGouraudmonoOpacity1516K63D"},
    {0x0610, "Texture8FastPerspectiveOpacityGouraudmono1516K63D"},
    {0x0610, "Texture8LinearAddTransparency1516K63D"},
    {0x0610, "Texture8FastPerspectiveAddTransparency1516K63D"},
    {0x0610, "Texture8LinearVarTransparencyGouraudmono1516K63D"},
    {0x0610, "Texture8FastPerspectiveVarTransparencyGouraudmono1516K63D"},
    {0x0610, "Texture8LinearVarTransparencyOpacityGouraudmono1516K63D"},
    {0x0610, "Texture8FastPerspectiveVarTransparencyOpacityGourdmon5K63D"},
    {0x0610, "Texture8Linear1516K63D"},
    {0x0610, "Texture8FastPerspective1516K63D"},
    {0x0610, "Texture8LinearOpacity1516K63D"},
    {0x0610, "Texture8FastPerspectiveOpacity1516K63D"},
    {0x0610, "Texture8LinearAddTransparencyGouraudmono1516K63D"},
    {0x0610, "Texture8FastPerspectiveAddTransparencyGouraudmono1516K63D"},
    {0x0610, "Texture8LinearSrcSubDestTransparency1516K63D"},
    {0x0610, "Texture8FastPerspectiveSrcSubDestTransparency1516K63D"},
    {0x0610, "Texture8LinearDestSubSrcTransparency1516K63D"},
    {0x0610, "Texture8FastPerspectiveDestSubSrcTransparency1516K63D"},
    {0x0610, "Zi32Texture16LinearGouraudmono1516K63D"},
    {0x0610, "Zi32Texture16FastPerspectiveGouraudmono1516K63D"},
    {0x0610, "Zi32Texture16LinearOpacityGouraudmono1516K63D"},
    {0x0610, "Zi32Texture16FastPerspectiveOpacityGouraudmono1516K63D"},
    {0x0610, "Zi32Texture16LinearAddTransparency1516K63D"},
    {0x0610, "Zi32Texture16FastPerspectiveAddTransparency1516K63D"},
    {0x0610, "Zi32Texture16LinearVarTransparencyGouraudmono1516K63D"},
    {0x0610, "Zi32Texture16FastPerspectiveVarTransparencyGoudmono1516K63D"},
    {0x0610, "Zi32Texture16LinearVarTransparencyOpacityGouraudmono1516II"},
    {0x0610, "Zi32Texture16FastPerspectiveVarTransparencyOpacitGoudm156K6"},
    {0x0610, "Zi32Texture16Linear1516K63D"},
    {0x0610, "Zi32Texture16FastPerspective1516K63D"},
    {0x0610, "Zi32Texture16LinearOpacity1516K63D"},
    {0x0610, "Zi32Texture16FastPerspectiveOpacity1516K63D"},
    {0x0610, "Zi32Texture16LinearAddTransparencyGouraudmono1516K63D"},
    {0x0610, "Zi32Texture16FastPerspectiveAddTransparencyGoudmono1516II"},
    {0x0610, "Zi32Texture16LinearSrcSubDestTransparency1516K63D"},
    {0x0610, "Zi32Texture16FastPerspectiveSrcSubDestTransparency1516K63D"},
    {0x0610, "Zi32Texture16LinearDestSubSrcTransparency1516K63D"},
    {0x0610, "Zi32Texture16FastPerspectiveDestSubSrcTransparency1516K63D"},
    {0x0610, "Zi32Texture16LinearAddVarTransparency1516K63D"},
    {0x0610, "Zi32Texture16FastPerspectiveAddVarTransparency1516K63D"},
    {0x0610, "Zi32Texture16LinearSrcSubDestVarTransparency1516K63D"},
    {0x0610, "Zi32Texture16FastPerspectiveSrcSubDestVarTransparency1516K6"},
    {0x0610, "Zi32Texture16LinearDestSubSrcVarTransparency1516K63D"},
    {0x0610, "Zi32Texture16FastPerspectiveDestSubSrcVarTransparency1516K6"},
    {0x0610, "Texture16LinearAddVarTransparency1516K63D"},
    {0x0610, "Texture16FastPerspectiveAddVarTransparency1516K63D"},
    {0x0610, "Texture16LinearSrcSubDestVarTransparency1516K63D"},
    {0x0610, "Texture16FastPerspectiveSrcSubDestVarTransparency1516K63D"},
    {0x0610, "Texture16LinearDestSubSrcVarTransparency1516K63D"},
    {0x0610, "Texture16FastPerspectiveDestSubSrcVarTransparency1516K63D"},
    {0x0610, "Texture16LinearGouraudmono1516K63D"},
    {0x0610, "Texture16FastPerspectiveGouraudmono1516K63D"},
    {0x0610, "Texture16LinearGouraudmonoOpacity1516K63D"},
    {0x0610, "Texture16FastPerspectiveOpacityGouraudmono1516K63D"},
    {0x0610, "Texture16LinearAddTransparency1516K63D"},
    {0x0610, "Texture16FastPerspectiveAddTransparency1516K63D"},
    {0x0610, "Texture16LinearVarTransparencyGouraudmono1516K63D"},
    {0x0610, "Texture16FastPerspectiveVarTransparencyGouraudmono1516K63D"},
    {0x0610, "Texture16LinearVarTransparencyOpacityGouraudmono1516K63D"},
    {0x0610, "Texture16FastPerspectiveVarTransparencyOpacityGourdmon5K63D"},
    {0x0610, "Texture16Linear1516K63D"},
    {0x0610, "Texture16FastPerspective1516K63D"},
    {0x0610, "Texture16LinearOpacity1516K63D"},
    {0x0610, "Texture16FastPerspectiveOpacity1516K63D"},
    {0x0610, "Texture16LinearAddTransparencyGouraudmono1516K63D"},
    {0x0610, "Texture16FastPerspectiveAddTransparencyGouraudmono1516K63D"},
    {0x0610, "Texture16LinearSrcSubDestTransparency1516K63D"},
    {0x0610, "Texture16FastPerspectiveSrcSubDestTransparency1516K63D"},
    {0x0610, "Texture16LinearDestSubSrcTransparency1516K63D"},
    {0x0610, "Texture16FastPerspectiveDestSubSrcTransparency1516K63D"},
    // 241: K6-3D: 32-bit target
    {0x1010, "Texture32Linear32AsmK63D"},
    {0x1010, "Texture32LinearOpacity32AsmK63D"},
    {0x1010, "Texture32LinearGouraudmono32AsmK63D"},
    {0x1010, "Texture32LinearOpacityGouraudmono32AsmK63D"},
    {0x1010, "Texture32FastPerspective32AsmK63D"},
    {0x1010, "Texture32FastPerspectiveOpacity32AsmK63D"},
    {0x1010, "Texture32FastPerspectiveGouraudmono32AsmK63D"},
    {0x1010, "Texture32FastPerspectiveOpacityGouraudmono32AsmK63D"},
    {0x1010, "Zi32Texture32Linear32AsmK63D"},
    {0x1010, "Zi32Texture32LinearOpacity32AsmK63D"},
    {0x1010, "Zi32Texture32LinearGouraudmono32AsmK63D"},
    {0x1010, "Zi32Texture32LinearOpacityGouraudmono32AsmK63D"},
    {0x1010, "Zi32Texture32FastPerspective32AsmK63D"},
    {0x1010, "Zi32Texture32FastPerspectiveOpacity32AsmK63D"},
    {0x1010, "Zi32Texture32FastPerspectiveGouraudmono32AsmK63D"},
    {0x1010, "Zi32Texture32FastPerspectiveOpacityGouraudmono32AsmK63D"},
    // 257: K6-3D: 24-bit target
    {0x0810, "Texture32Linear24AsmK63D"},
    {0x0810, "Texture32LinearOpacity24AsmK63D"},
    {0x0810, "Texture32LinearGouraudmono24AsmK63D"},
    {0x0810, "Texture32LinearOpacityGouraudmono24AsmK63D"},
    {0x0810, "Texture32FastPerspective24AsmK63D"},
    {0x0810, "Texture32FastPerspectiveOpacity24AsmK63D"},
    {0x0810, "Texture32FastPerspectiveGouraudmono24AsmK63D"},
    {0x0810, "Texture32FastPerspectiveOpacityGouraudmono24AsmK63D"},
    {0x0810, "Zi32Texture32Linear24AsmK63D"},
    {0x0810, "Zi32Texture32LinearOpacity24AsmK63D"},
    {0x0810, "Zi32Texture32LinearGouraudmono24AsmK63D"},
    {0x0810, "Zi32Texture32LinearOpacityGouraudmono24AsmK63D"},
    {0x0810, "Zi32Texture32FastPerspective24AsmK63D"},
    {0x0810, "Zi32Texture32FastPerspectiveOpacity24AsmK63D"},
    {0x0810, "Zi32Texture32FastPerspectiveGouraudmono24AsmK63D"},
    {0x0810, "Zi32Texture32FastPerspectiveOpacityGouraudmono24AsmK63D"},
    // 273: SSE: shadow
    {0x2020, "ShadowFlatP!!!"},
    // 274: Pentium II: depth-only
    {0x0628, "Zi32b15AsmMMX3"},
    {0x0628, "Zi32b32AsmMMX3"},
    // 276: Pentium II: shadow
    {0x2008, "ShadowFlatPII"},
    // 277: Pentium II: 15/16-bit targets
    {0x0628, "Zi32Texture8LinearGouraudmono1516II"},
    {0x0628, "Zi32Texture8FastPerspectiveGouraudmono1516II"},
    {0x0628, "Zi32Texture8LinearOpacityGouraudmono1516II"},
    {0x0628, "Zi32Texture8FastPerspectiveOpacityGouraudmono1516II"},
    {0x0628, "Zi32Texture8LinearAddTransparency1516II"},
    {0x0628, "Zi32Texture8FastPerspectiveAddTransparency1516II"},
    {0x0628, "Zi32Texture8LinearVarTransparencyGouraudmono1516II"},
    {0x0628, "Zi32Texture8FastPerspectiveVarTransparencyGoudmono1516II"},
    {0x0628, "Zi32Texture8LinearVarTransparencyOpacityGouraudmono1516II"},
    {0x0628, "Zi32Texture8FastPerspectiveVarTransparencyOpacityGoudm156II"},
    {0x0628, "Zi32Texture8Linear1516II"},
    {0x0628, "Zi32Texture8FastPerspective1516II"},
    {0x0628, "Zi32Texture8LinearOpacity1516II"},
    {0x0628, "Zi32Texture8FastPerspectiveOpacity1516II"},
    {0x0628, "Zi32Texture8LinearAddTransparencyGouraudmono1516II"},
    {0x0628, "Zi32Texture8FastPerspectiveAddTransparencyGoudmono1516II"},
    {0x0628, "Zi32Texture8LinearSrcSubDestTransparency1516II"},
    {0x0628, "Zi32Texture8FastPerspectiveSrcSubDestTransparency1516II"},
    {0x0628, "Zi32Texture8LinearDestSubSrcTransparency1516II"},
    {0x0628, "Zi32Texture8FastPerspectiveDestSubSrcTransparency1516II"},
    {0x0628, "Zi32Texture8LinearAddVarTransparency1516II"},
    {0x0628, "Zi32Texture8FastPerspectiveAddVarTransparency1516II"},
    {0x0628, "Zi32Texture8LinearSrcSubDestVarTransparency1516II"},
    {0x0628, "Zi32Texture8FastPerspectiveSrcSubDestVarTransparency1516II"},
    {0x0628, "Zi32Texture8LinearDestSubSrcVarTransparency1516II"},
    {0x0628, "Zi32Texture8FastPerspectiveDestSubSrcVarTransparency1516II"},
    {0x0628, "Texture8LinearAddVarTransparency1516II"},
    {0x0628, "Texture8FastPerspectiveAddVarTransparency1516II"},
    {0x0628, "Texture8LinearSrcSubDestVarTransparency1516II"},
    {0x0628, "Texture8FastPerspectiveSrcSubDestVarTransparency1516II"},
    {0x0628, "Texture8LinearDestSubSrcVarTransparency1516II"},
    {0x0628, "Texture8FastPerspectiveDestSubSrcVarTransparency1516II"},
    {0x0628, "Texture8LinearGouraudmono1516II"},
    {0x0628, "Texture8FastPerspectiveGouraudmono1516II"},
    {0x0628, "Texture8LinearGouraudmonoOpacity1516II"},
    {0x0628, "Texture8FastPerspectiveOpacityGouraudmono1516II"},
    {0x0628, "Texture8LinearAddTransparency1516II"},
    {0x0628, "Texture8FastPerspectiveAddTransparency1516II"},
    {0x0628, "Texture8LinearVarTransparencyGouraudmono1516II"},
    {0x0628, "Texture8FastPerspectiveVarTransparencyGouraudmono1516II"},
    {0x0628, "Texture8LinearVarTransparencyOpacityGouraudmono1516II"},
    {0x0628, "Texture8FastPerspectiveVarTransparencyOpacityGourdmon5II"},
    {0x0628, "Texture8Linear1516II"},
    {0x0628, "Texture8FastPerspective1516II"},
    {0x0628, "Texture8LinearOpacity1516II"},
    {0x0628, "Texture8FastPerspectiveOpacity1516II"},
    {0x0628, "Texture8LinearAddTransparencyGouraudmono1516II"},
    {0x0628, "Texture8FastPerspectiveAddTransparencyGouraudmono1516II"},
    {0x0628, "Texture8LinearSrcSubDestTransparency1516II"},
    {0x0628, "Texture8FastPerspectiveSrcSubDestTransparency1516II"},
    {0x0628, "Texture8LinearDestSubSrcTransparency1516II"},
    {0x0628, "Texture8FastPerspectiveDestSubSrcTransparency1516II"},
    {0x0628, "Zi32Texture16LinearGouraudmono1516II"},
    {0x0628, "Zi32Texture16FastPerspectiveGouraudmono1516II"},
    {0x0628, "Zi32Texture16LinearOpacityGouraudmono1516II"},
    {0x0628, "Zi32Texture16FastPerspectiveOpacityGouraudmono1516II"},
    {0x0628, "Zi32Texture16LinearAddTransparency1516II"},
    {0x0628, "Zi32Texture16FastPerspectiveAddTransparency1516II"},
    {0x0628, "Zi32Texture16LinearVarTransparencyGouraudmono1516II"},
    {0x0628, "Zi32Texture16FastPerspectiveVarTransparencyGoudmono1516II"},
    {0x0628, "Zi32Texture16LinearVarTransparencyOpacityGouraudmono1516II"},
    {0x0628, "Zi32Texture16FastPerspectiveVarTransparencyOpacitGoudm156II"},
    {0x0628, "Zi32Texture16Linear1516II"},
    {0x0628, "Zi32Texture16FastPerspective1516II"},
    {0x0628, "Zi32Texture16LinearOpacity1516II"},
    {0x0628, "Zi32Texture16FastPerspectiveOpacity1516II"},
    {0x0628, "Zi32Texture16LinearAddTransparencyGouraudmono1516II"},
    {0x0628, "Zi32Texture16FastPerspectiveAddTransparencyGoudmono1516II"},
    {0x0628, "Zi32Texture16LinearSrcSubDestTransparency1516II"},
    {0x0628, "Zi32Texture16FastPerspectiveSrcSubDestTransparency1516II"},
    {0x0628, "Zi32Texture16LinearDestSubSrcTransparency1516II"},
    {0x0628, "Zi32Texture16FastPerspectiveDestSubSrcTransparency1516II"},
    {0x0628, "Zi32Texture16LinearAddVarTransparency1516II"},
    {0x0628, "Zi32Texture16FastPerspectiveAddVarTransparency1516II"},
    {0x0628, "Zi32Texture16LinearSrcSubDestVarTransparency1516II"},
    {0x0628, "Zi32Texture16FastPerspectiveSrcSubDestVarTransparency1516II"},
    {0x0628, "Zi32Texture16LinearDestSubSrcVarTransparency1516II"},
    {0x0628, "Zi32Texture16FastPerspectiveDestSubSrcVarTransparency1516II"},
    {0x0628, "Texture16LinearAddVarTransparency1516II"},
    {0x0628, "Texture16FastPerspectiveAddVarTransparency1516II"},
    {0x0628, "Texture16LinearSrcSubDestVarTransparency1516II"},
    {0x0628, "Texture16FastPerspectiveSrcSubDestVarTransparency1516II"},
    {0x0628, "Texture16LinearDestSubSrcVarTransparency1516II"},
    {0x0628, "Texture16FastPerspectiveDestSubSrcVarTransparency1516II"},
    {0x0628, "Texture16LinearGouraudmono1516II"},
    {0x0628, "Texture16FastPerspectiveGouraudmono1516II"},
    {0x0628, "Texture16LinearGouraudmonoOpacity1516II"},
    {0x0628, "Texture16FastPerspectiveOpacityGouraudmono1516II"},
    {0x0628, "Texture16LinearAddTransparency1516II"},
    {0x0628, "Texture16FastPerspectiveAddTransparency1516II"},
    {0x0628, "Texture16LinearVarTransparencyGouraudmono1516II"},
    {0x0628, "Texture16FastPerspectiveVarTransparencyGouraudmono1516II"},
    {0x0628, "Texture16LinearVarTransparencyOpacityGouraudmono1516II"},
    {0x0628, "Texture16FastPerspectiveVarTransparencyOpacityGourdmon5II"},
    {0x0628, "Texture16Linear1516II"},
    {0x0628, "Texture16FastPerspective1516II"},
    {0x0628, "Texture16LinearOpacity1516II"},
    {0x0628, "Texture16FastPerspectiveOpacity1516II"},
    {0x0628, "Texture16LinearAddTransparencyGouraudmono1516II"},
    {0x0628, "Texture16FastPerspectiveAddTransparencyGouraudmono1516II"},
    {0x0628, "Texture16LinearSrcSubDestTransparency1516II"},
    {0x0628, "Texture16FastPerspectiveSrcSubDestTransparency1516II"},
    {0x0628, "Texture16LinearDestSubSrcTransparency1516II"},
    {0x0628, "Texture16FastPerspectiveDestSubSrcTransparency1516II"},
    // 381: Pentium II: 32-bit target
    {0x1028, "Texture32Linear32AsmPII"},
    {0x1028, "Texture32LinearOpacity32AsmPII"},
    {0x1028, "Texture32LinearGouraudmono32AsmPII"},
    {0x1028, "Texture32LinearOpacityGouraudmono32AsmPII"},
    {0x1028, "Texture32FastPerspective32AsmPII"},
    {0x1028, "Texture32FastPerspectiveOpacity32AsmPII"},
    {0x1028, "Texture32FastPerspectiveGouraudmono32AsmPII"},
    {0x1028, "Texture32FastPerspectiveOpacityGouraudmono32AsmPII"},
    {0x1028, "Zi32Texture32Linear32AsmPII"},
    {0x1028, "Zi32Texture32LinearOpacity32AsmPII"},
    {0x1028, "Zi32Texture32LinearGouraudmono32AsmPII"},
    {0x1028, "Zi32Texture32LinearOpacityGouraudmono32AsmPII"},
    {0x1028, "Zi32Texture32FastPerspective32AsmPII"},
    {0x1028, "Zi32Texture32FastPerspectiveOpacity32AsmPII"},
    {0x1028, "Zi32Texture32FastPerspectiveGouraudmono32AsmPII"},
    {0x1028, "Zi32Texture32FastPerspectiveOpacityGouraudmono32AsmPII"},
    // 397: Pentium II: 24-bit target
    {0x0828, "Texture32Linear24AsmPII"},
    {0x0828, "Texture32LinearOpacity24AsmPII"},
    {0x0828, "Texture32LinearGouraudmono24AsmPII"},
    {0x0828, "Texture32LinearOpacityGouraudmono24AsmPII"},
    {0x0828, "Texture32FastPerspective24AsmPII"},
    {0x0828, "Texture32FastPerspectiveOpacity24AsmPII"},
    {0x0828, "Texture32FastPerspectiveGouraudmono24AsmPII"},
    {0x0828, "Texture32FastPerspectiveOpacityGouraudmono24AsmPII"},
    {0x0828, "Zi32Texture32Linear24AsmPII"},
    {0x0828, "Zi32Texture32LinearOpacity24AsmPII"},
    {0x0828, "Zi32Texture32LinearGouraudmono24AsmPII"},
    {0x0828, "Zi32Texture32LinearOpacityGouraudmono24AsmPII"},
    {0x0828, "Zi32Texture32FastPerspective24AsmPII"},
    {0x0828, "Zi32Texture32FastPerspectiveOpacity24AsmPII"},
    {0x0828, "Zi32Texture32FastPerspectiveGouraudmono24AsmPII"},
    {0x0828, "Zi32Texture32FastPerspectiveOpacityGouraudmono24AsmPII"},
    // 413: MMX: depth-only, then 15/16-bit targets
    {0x0604, "Zi32b15AsmMMX3"},
    {0x0604, "Zi32Texture8LinearGouraudmono1516MX"},
    {0x0604, "Zi32Texture8FastPerspectiveGouraudmono1516MX"},
    {0x0604, "Zi32Texture8LinearOpacityGouraudmono1516MX"},
    {0x0604, "Zi32Texture8FastPerspectiveOpacityGouraudmono1516MX"},
    {0x0604, "Zi32Texture8LinearAddTransparency1516MX"},
    {0x0604, "Zi32Texture8FastPerspectiveAddTransparency1516MX"},
    {0x0604, "Zi32Texture8LinearVarTransparencyGouraudmono1516MX"},
    {0x0604, "Zi32Texture8FastPerspectiveVarTransparencyGoudmono1516MX"},
    {0x0604, "Zi32Texture8LinearVarTransparencyOpacityGouraudmono1516MX"},
    {0x0604, "Zi32Texture8FastPerspectiveVarTransparencyOpacityGoudm156MX"},
    {0x0604, "Zi32Texture8Linear1516MX"},
    {0x0604, "Zi32Texture8FastPerspective1516MX"},
    {0x0604, "Zi32Texture8LinearOpacity1516MX"},
    {0x0604, "Zi32Texture8FastPerspectiveOpacity1516MX"},
    {0x0604, "Zi32Texture8LinearAddTransparencyGouraudmono1516MX"},
    {0x0604, "Zi32Texture8FastPerspectiveAddTransparencyGoudmono1516MX"},
    {0x0604, "Zi32Texture8LinearSrcSubDestTransparency1516MX"},
    {0x0604, "Zi32Texture8FastPerspectiveSrcSubDestTransparency1516MX"},
    {0x0604, "Zi32Texture8LinearDestSubSrcTransparency1516MX"},
    {0x0604, "Zi32Texture8FastPerspectiveDestSubSrcTransparency1516MX"},
    {0x0604, "Zi32Texture8LinearAddVarTransparency1516MX"},
    {0x0604, "Zi32Texture8FastPerspectiveAddVarTransparency1516MX"},
    {0x0604, "Zi32Texture8LinearSrcSubDestVarTransparency1516MX"},
    {0x0604, "Zi32Texture8FastPerspectiveSrcSubDestVarTransparency1516MX"},
    {0x0604, "Zi32Texture8LinearDestSubSrcVarTransparency1516MX"},
    {0x0604, "Zi32Texture8FastPerspectiveDestSubSrcVarTransparency1516MX"},
    {0x0604, "Texture8LinearAddVarTransparency1516MX"},
    {0x0604, "Texture8FastPerspectiveAddVarTransparency1516MX"},
    {0x0604, "Texture8LinearSrcSubDestVarTransparency1516MX"},
    {0x0604, "Texture8FastPerspectiveSrcSubDestVarTransparency1516MX"},
    {0x0604, "Texture8LinearDestSubSrcVarTransparency1516MX"},
    {0x0604, "Texture8FastPerspectiveDestSubSrcVarTransparency1516MX"},
    {0x0604, "Texture8LinearGouraudmono1516MX"},
    {0x0604, "Texture8FastPerspectiveGouraudmono1516MX"},
    {0x0604, "Texture8LinearGouraudmonoOpacity1516MX"},
    {0x0604, "Texture8FastPerspectiveOpacityGouraudmono1516MX"},
    {0x0604, "Texture8LinearAddTransparency1516MX"},
    {0x0604, "Texture8FastPerspectiveAddTransparency1516MX"},
    {0x0604, "Texture8LinearVarTransparencyGouraudmono1516MX"},
    {0x0604, "Texture8FastPerspectiveVarTransparencyGouraudmono1516MX"},
    {0x0604, "Texture8LinearVarTransparencyOpacityGouraudmono1516MX"},
    {0x0604, "Texture8FastPerspectiveVarTransparencyOpacityGourdmon5MX"},
    {0x0604, "Texture8Linear1516MX"},
    {0x0604, "Texture8FastPerspective1516MX"},
    {0x0604, "Texture8LinearOpacity1516MX"},
    {0x0604, "Texture8FastPerspectiveOpacity1516MX"},
    {0x0604, "Texture8LinearAddTransparencyGouraudmono1516MX"},
    {0x0604, "Texture8FastPerspectiveAddTransparencyGouraudmono1516MX"},
    {0x0604, "Texture8LinearSrcSubDestTransparency1516MX"},
    {0x0604, "Texture8FastPerspectiveSrcSubDestTransparency1516MX"},
    {0x0604, "Texture8LinearDestSubSrcTransparency1516MX"},
    {0x0604, "Texture8FastPerspectiveDestSubSrcTransparency1516MX"},
    {0x0604, "Zi32Texture16LinearGouraudmono1516MX"},
    {0x0604, "Zi32Texture16FastPerspectiveGouraudmono1516MX"},
    {0x0604, "Zi32Texture16LinearOpacityGouraudmono1516MX"},
    {0x0604, "Zi32Texture16FastPerspectiveOpacityGouraudmono1516MX"},
    {0x0604, "Zi32Texture16LinearAddTransparency1516MX"},
    {0x0604, "Zi32Texture16FastPerspectiveAddTransparency1516MX"},
    {0x0604, "Zi32Texture16LinearVarTransparencyGouraudmono1516MX"},
    {0x0604, "Zi32Texture16FastPerspectiveVarTransparencyGoudmono1516MX"},
    {0x0604, "Zi32Texture16LinearVarTransparencyOpacityGouraudmono1516MX"},
    {0x0604, "Zi32Texture16FastPerspectiveVarTransparencyOpacitGoudm156MX"},
    {0x0604, "Zi32Texture16Linear1516MX"},
    {0x0604, "Zi32Texture16FastPerspective1516MX"},
    {0x0604, "Zi32Texture16LinearOpacity1516MX"},
    {0x0604, "Zi32Texture16FastPerspectiveOpacity1516MX"},
    {0x0604, "Zi32Texture16LinearAddTransparencyGouraudmono1516MX"},
    {0x0604, "Zi32Texture16FastPerspectiveAddTransparencyGoudmono1516MX"},
    {0x0604, "Zi32Texture16LinearSrcSubDestTransparency1516MX"},
    {0x0604, "Zi32Texture16FastPerspectiveSrcSubDestTransparency1516MX"},
    {0x0604, "Zi32Texture16LinearDestSubSrcTransparency1516MX"},
    {0x0604, "Zi32Texture16FastPerspectiveDestSubSrcTransparency1516MX"},
    {0x0604, "Zi32Texture16LinearAddVarTransparency1516MX"},
    {0x0604, "Zi32Texture16FastPerspectiveAddVarTransparency1516MX"},
    {0x0604, "Zi32Texture16LinearSrcSubDestVarTransparency1516MX"},
    {0x0604, "Zi32Texture16FastPerspectiveSrcSubDestVarTransparency1516MX"},
    {0x0604, "Zi32Texture16LinearDestSubSrcVarTransparency1516MX"},
    {0x0604, "Zi32Texture16FastPerspectiveDestSubSrcVarTransparency1516MX"},
    {0x0604, "Texture16LinearAddVarTransparency1516MX"},
    {0x0604, "Texture16FastPerspectiveAddVarTransparency1516MX"},
    {0x0604, "Texture16LinearSrcSubDestVarTransparency1516MX"},
    {0x0604, "Texture16FastPerspectiveSrcSubDestVarTransparency1516MX"},
    {0x0604, "Texture16LinearDestSubSrcVarTransparency1516MX"},
    {0x0604, "Texture16FastPerspectiveDestSubSrcVarTransparency1516MX"},
    {0x0604, "Texture16LinearGouraudmono1516MX"},
    {0x0604, "Texture16FastPerspectiveGouraudmono1516MX"},
    {0x0604, "Texture16LinearGouraudmonoOpacity1516MX"},
    {0x0604, "Texture16FastPerspectiveOpacityGouraudmono1516MX"},
    {0x0604, "Texture16LinearAddTransparency1516MX"},
    {0x0604, "Texture16FastPerspectiveAddTransparency1516MX"},
    {0x0604, "Texture16LinearVarTransparencyGouraudmono1516MX"},
    {0x0604, "Texture16FastPerspectiveVarTransparencyGouraudmono1516MX"},
    {0x0604, "Texture16LinearVarTransparencyOpacityGouraudmono1516MX"},
    {0x0604, "Texture16FastPerspectiveVarTransparencyOpacityGourdmon5MX"},
    {0x0604, "Texture16Linear1516MX"},
    {0x0604, "Texture16FastPerspective1516MX"},
    {0x0604, "Texture16LinearOpacity1516MX"},
    {0x0604, "Texture16FastPerspectiveOpacity1516MX"},
    {0x0604, "Texture16LinearAddTransparencyGouraudmono1516MX"},
    {0x0604, "Texture16FastPerspectiveAddTransparencyGouraudmono1516MX"},
    {0x0604, "Texture16LinearSrcSubDestTransparency1516MX"},
    {0x0604, "Texture16FastPerspectiveSrcSubDestTransparency1516MX"},
    {0x0604, "Texture16LinearDestSubSrcTransparency1516MX"},
    {0x0604, "Texture16FastPerspectiveDestSubSrcTransparency1516MX"},
};

// A case-sensitive search for a word anywhere in the name, with no notion of word boundaries.
// Callers must pick fragments that cannot turn up by accident: Texture16 is not found in
// Texture1516, for example, so MaskFromName has to ask for both.
constexpr bool Has(std::string_view name, std::string_view word) {
  // The result is compared with npos because position 0 is a valid match: Texture8 is found at 0
  // in Texture8Linear1516C and at 4 in Zi32Texture8Linear1516C.
  return name.find(word) != std::string_view::npos;
}

// The mask a row's name spells.
constexpr RasterStateMask MaskFromName(SpanFormat format, std::string_view n) {
  // The mask is this one bit and nothing else, because MakeRow compares the whole mask with
  // rsWireframe to recognise the row.
  if (n == "wireframe") return rsWireframe;
  // These names also begin with Zi32, so they have to be caught before the prefix test further
  // down, which would give them rsZi32 in place of rsZi32b15. The depth format decides which
  // images are accepted: ResourceKindsServe wants 2-byte depth values for rsZi32b15 and 4-byte
  // values for rsZi32.
  if (n == "Zi32b15C" || n == "Zi32b15AsmMMX3") return rsZi32b15 | rsZBuffer | rsInterpolateZ;
  // Depth only, with no texture, flat or blend bit. PlainSpan picks Zi32b32C by comparing the
  // whole mask with exactly this set, so a further bit here would send a plain-C row to the
  // textured spans.
  if (n == "Zi32b32C" || n == "Zi32b32AsmMMX3") return rsZi32 | rsZBuffer | rsInterpolateZ;
  // The word Flat is not among those searched for below, so this name needs a line of its own.
  // Without it the row would get the same mask as Zi32b32C and would be given that row's span.
  if (n == "Zi32FlatC") return rsZi32 | rsZBuffer | rsInterpolateZ | rsFlat;
  // Equality rather than a search, since Zi32FlatC and ShadowFlatC also contain this text. If this
  // test were missing, the name would match none of the words below and come out as 0, which
  // PlainSpan would hand to the textured spans.
  if (n == "FlatC") return rsFlat;
  // A prefix test, because the shadow rows end differently for each processor: C, K63D, P!!! and
  // PII. They all receive one mask and differ by format word alone. The mask asks for 4-byte depth
  // and a shadow map but leaves out rsTextured, so ResourceKindsServe skips the texel size test,
  // while BoundResourcesServe still wants pTexels set on account of rsShadowMap16.
  if (n.starts_with("ShadowFlat"))
    return rsShadow | rsZi32 | rsShadowMap16 | rsZBuffer | rsInterpolateZ | rsFlat;
  // From here on each word adds its bits independently, so word order within the name does not
  // matter: LinearGouraudmonoOpacity and LinearOpacityGouraudmono give the same result. Linear
  // itself is never looked for. A linear row is one without rsFastPerspective.
  RasterStateMask m = 0;
  // Only the start of the name counts. These three bits go together: the depth format, the use of
  // a depth image, and the stepping of depth along the span. A name without the prefix draws with
  // no depth image, so no depth address or size is demanded for it.
  if (n.starts_with("Zi32")) m |= rsZi32 | rsZBuffer | rsInterpolateZ;
  // The branches exclude one another, so a row has at most one texel size. The 16-bit case sets
  // rsTextured without a size bit, and ResourceKindsServe reads that absence as 2 bytes per texel,
  // against 1 for rsTexture8 and 4 for rsTexture32. Digits later in the name, as in 1516, 24 or
  // 32, describe the target and are left to the format word. The leading 32 of Zi32 does no harm
  // either, since the word Texture must come directly before the number.
  if (Has(n, "Texture8"))
    m |= rsTexture8 | rsTextured;
  else if (Has(n, "Texture16") || Has(n, "Texture1516"))
    m |= rsTextured;
  else if (Has(n, "Texture32"))
    m |= rsTexture32 | rsTextured;
  // This word brings bits beyond its own, and one of them depends on the format as well as the
  // name. That is why the format is passed to this function at all.
  if (Has(n, "FastPerspective")) {
    // Depth is interpolated even when no depth image is used, because the perspective divisor is
    // the same 1/w that serves as the depth source. Texture8FastPerspective1516C therefore has
    // rsInterpolateZ but not rsZBuffer. The adaptive bit that may follow goes to
    // Texture8FastPerspective1516K63D with format 0x0610, but not to
    // Texture32FastPerspective32AsmK63D with 0x1010, nor to any plain-C row.
    m |= rsFastPerspective | rsInterpolateZ;
    // The 15/16-bit rows of the generated families draw small triangles with their Linear twin.
    if (ProcessorOf(format) != kProcessorPlainC && TargetOf(format) == kTarget1516) m |= rsAdaptive;
  }
  // The stem stops before the y because some names are shortened in the middle of the word, such
  // as Zi32Texture16FastPerspectiveVarTransparencyOpacitGoudm156MX. Searching for the full word
  // would lose the opacity bit of those rows.
  if (Has(n, "Opacit")) m |= rsOpacity;
  // The long names shorten this word in several ways, and each spelling used in kRows needs its
  // own test: Goudmono1516, Gourdmon5K63D and Goudm156K6 all mean the same as Gouraudmono. The
  // last two fragments take in digits that follow the word. The bit has effects outside the span
  // too: with 8-bit textures ResourceKindsServe asks for 35 palette rows when it is set and for 1
  // when it is not.
  if (Has(n, "Gouraudmono") || Has(n, "Goudmono") || Has(n, "Gourdmon5") || Has(n, "Goudm156"))
    m |= rsGouraudmono;
  // Two tests are needed, as AddVarTransparency does not contain AddTransparency: Var stands
  // between the two parts. A bare Add would be shorter, but these longer fragments tie the bit to
  // the blend words.
  if (Has(n, "AddTransparency") || Has(n, "AddVar")) m |= rsAddTransparency;
  // The fragment ends before Transparency, so it matches both SrcSubDestTransparency and
  // SrcSubDestVarTransparency. It cannot be confused with DestSubSrc, as neither text contains the
  // other.
  if (Has(n, "SrcSubDest")) m |= rsSrcSubDestTransparency;
  // The counterpart with the operands exchanged. It has to stay a separate bit, since subtraction
  // gives a different pixel when its two sides are swapped.
  if (Has(n, "DestSubSrc")) m |= rsDestSubSrcTransparency;
  // This bit is added to a blend bit rather than replacing it. AddVarTransparency ends up with
  // rsAddTransparency and rsVarTransparency, while a plain VarTransparency has the second alone.
  if (Has(n, "Var")) m |= rsVarTransparency;
  // As a full example, Zi32Texture8FastPerspectiveAddVarTransparency1516MX with format 0x0604
  // collects the three Zi32 bits, rsTexture8 and rsTextured, rsFastPerspective and rsAdaptive,
  // then rsAddTransparency and rsVarTransparency. Words that are not recognised raise no error
  // here; their bits are simply absent. A new abbreviation in kRows therefore needs a matching
  // test above.
  return m;
}

// The plain-C rows whose masks differ from their names.
struct MaskException {
  // Zero-based index into kRows. Nothing ties it to the row's name, so inserting or removing a row
  // ahead of it makes the exception apply to a neighbour unless this number is moved as well.
  int row;
  // The complete mask, not a difference from the one the name gives. Depth, texture and blend bits
  // all have to be present in it, because RowMask returns it as it stands.
  RasterStateMask mask;
};
// The entries all lie in the plain-C section for 15/16-bit targets, rows 6 to 101. Rows 73 to 75,
// 85 to 87 and 97 to 99 repeat the name pattern of 61 to 63, that is AddVar, SrcSubDestVar and
// DestSubSrcVar with Gouraudmono, in the perspective and depth-buffered forms. The masks are plain
// literals, so they do not follow if the values of the rs constants change and must then be
// rewritten by hand.
constexpr MaskException kMaskExceptions[] = {
    {52, 0x1030810e}, {53, 0x1070810e},  // VarTransparency shades without saying so
    {61, 0x12000008}, {62, 0x14000008}, {63, 0x18000008},  // named Gouraudmono, not shaded
    {73, 0x1220000a}, {74, 0x1420000a}, {75, 0x1820000a}, {85, 0x1200010e}, {86, 0x1400010e},
    {87, 0x1800010e}, {97, 0x1220010e}, {98, 0x1420010e}, {99, 0x1820010e},
};

// The one place where a row's mask is settled. The rest of the file gets it through kRowMask, so
// the exceptions apply equally to the mask stored in the table and to the choice of routines.
constexpr RasterStateMask RowMask(int row) {
  // The exceptions are consulted first and the first entry with the row's number wins; a second
  // entry for that row would have no effect. The linear search costs nothing at run time, as it is
  // evaluated while compiling.
  for (const MaskException& e : kMaskExceptions)
    if (e.row == row) return e.mask;
  // The usual case. For row 7, Texture8LinearOpacity1516C, no exception matches and the name
  // yields rsTexture8, rsTextured and rsOpacity.
  return MaskFromName(kRows[row].format, kRows[row].name);
}

// One constant per row, each evaluated on its own.
template <int Row>
constexpr RasterStateMask kRowMask = RowMask(Row);

// Maps a mask to the plain-C span function during compilation. Target matters only in the last
// branch, where it becomes a parameter of TexturedSpan; the flat, depth-only and shadow functions
// are the same for each target. The branches not taken are discarded, so TexturedSpan is not
// instantiated for masks that have a function of their own. The mask must arrive without
// rsAdaptive, and wireframe must not arrive at all. MakeRow sees to both.
template <uint32_t Target, RasterStateMask Mask>
constexpr SpanRoutine PlainSpan() {
  // The bits that the depth-only masks share. Adding rsZi32b15 or rsZi32 gives exactly what
  // MaskFromName returns for Zi32b15C and Zi32b32C, so the two functions have to be kept in step.
  constexpr RasterStateMask depthOnly = rsZBuffer | rsInterpolateZ;
  // Shadow is recognised by its single bit, whereas the tests after it compare the whole mask. A
  // shadow mask also holds the depth and flat bits, but with rsShadow and rsShadowMap16 added it
  // equals none of those sets, and without this test it would fall through to the textured spans.
  if constexpr ((Mask & rsShadow) != 0)
    return &ShadowFlatC;
  else if constexpr (Mask == (rsZi32b15 | depthOnly))
    return &Zi32b15C;
  else if constexpr (Mask == (rsZi32 | depthOnly))
    return &Zi32b32C;
  else if constexpr (Mask == (rsZi32 | depthOnly | rsFlat))
    return &Zi32FlatC;
  else if constexpr (Mask == rsFlat)
    return &FlatC;
  else
    return &TexturedSpan<Mask, Target>::Draw;
}

// The span of a row of a family. The generated families without routines of their own draw with
// the plain-C span of the same target and mask, which defines every result, until routines of
// their own take its place here.
template <uint32_t Family, uint32_t Target, RasterStateMask Mask>
constexpr SpanRoutine FamilySpan() {
  // The result depends on target and mask alone, so two rows that reach this point with the same
  // pair share one function. K6-3D rows and rows accepted by IsMmxFamilyFormat do not come this
  // way, since MakeRow gives them routines from their own headers.
  return PlainSpan<Target, Mask>();
}

// Builds one finished table entry. The stored mask keeps rsAdaptive, so whoever reads the table
// can see it, but the bit is removed before the mask picks any routine.
// Texture8FastPerspective1516MX is thus listed as adaptive while its routines are instantiated for
// the plain perspective mask. The initialisers are positional, in the order format, mask,
// triangle, setup, span, name, and have to match the members of SpanVariant.
template <int Row>
constexpr SpanVariant MakeRow() {
  // This has to be a compile-time constant, not merely const data read at run time, because it is
  // used as a template argument and in the if constexpr conditions below.
  constexpr SpanFormat format = kRows[Row].format;
  // Taken from the variable template instead of calling RowMask directly. Compilers limit the
  // number of steps in a single constant evaluation, and the name searches of all rows together
  // are far more work than those of one row.
  constexpr RasterStateMask mask = kRowMask<Row>;
  // The order of the branches matters. Wireframe is tested before any family because it has a
  // triangle routine only: its setup and span are null, and code that copies these slots must not
  // call them for this row. K6-3D comes next and builds its whole entry in RowK63D. The MMX
  // families then supply three routines from one template, and whatever remains uses the C edge
  // walker and set-up with the span from FamilySpan.
  if constexpr (mask == rsWireframe)
    return {format, mask, &WireframeC, nullptr, nullptr, kRows[Row].name};
  else if constexpr (ProcessorOf(format) == kProcessorK63D)
    return RowK63D<TargetOf(format), mask & ~rsAdaptive>(format, mask, kRows[Row].name);
  else if constexpr (IsMmxFamilyFormat(format))
    return {format,
            mask,
            MmxFamilyRoutines<format, mask & ~rsAdaptive>::triangle,
            MmxFamilyRoutines<format, mask & ~rsAdaptive>::setup,
            MmxFamilyRoutines<format, mask & ~rsAdaptive>::span,
            kRows[Row].name};
  else
    return {format,
            mask,
            &EdgeWalkerC,
            &TriangleSetupC,
            FamilySpan<ProcessorOf(format), TargetOf(format), mask & ~rsAdaptive>(),
            kRows[Row].name};
}

// Turns the row numbers 0 to kSpanTableSize - 1 into template arguments, which a loop could not
// do, since MakeRow needs each number as a constant in order to choose types and functions.
template <int... Rows>
constexpr std::array<SpanVariant, kSpanTableSize> BuildTable(std::integer_sequence<int, Rows...>) {
  // The pack expands in ascending order, so element n of the result is always the entry made from
  // kRows[n]. Code that keeps a row number can use it for either array.
  return {MakeRow<Rows>()...};
}

}  // namespace

// The whole table is computed during compilation and holds only plain values and addresses. No
// start-up code fills it, so initialisers of other static objects can already read it, and a row
// whose mask or routine cannot be formed as a constant is reported by the build. The sequence
// length and the array size use the same constant, so no element is left empty.
constexpr std::array<SpanVariant, kSpanTableSize> SpanTable =
    BuildTable(std::make_integer_sequence<int, kSpanTableSize>());

}  // namespace Vorngen
