// The working store of the generated families and their constant run tables.
#include "raster/WorkingStore.h"

namespace Vorngen {
namespace {

constexpr RunTables MakeRunTables() {
  RunTables t{};
  for (int l = 1; l <= 64; ++l) {
    t.minusOne[l] = static_cast<float>(l - 1);
    t.reciprocal[l] = l == 1 ? 0.0f : 1.0f / static_cast<float>(l - 1);
  }
  return t;
}

}  // namespace

constexpr RunTables kRunTables = MakeRunTables();

WorkingStore& TheWorkingStore() {
  static WorkingStore store;
  return store;
}

}  // namespace Vorngen
