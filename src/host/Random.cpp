// The process-wide random generator.
#include "host/Random.h"

#include <mutex>

namespace host {
namespace {
std::mutex g_mutex;
CRandom g_random;
}  // namespace

int Rand() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_random.Next();
}

void Srand(uint32_t seed) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_random.Seed(seed);
}

}  // namespace host
