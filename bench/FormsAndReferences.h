// What the pixel benchmarks share: the memcpy reference and the feature word of a form.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/CpuInfo.h"

namespace benchsupport {

// memcpy of `bytes` bytes: the reference of a group.
inline void Memcpy(benchmark::State& state, size_t bytes) {
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// Forces the feature word of a form (0 plain, 1 SSE2, 2 AVX2) for its lifetime.
class ForcedForm {
 public:
  explicit ForcedForm(int64_t form) : m_detected(CpuFeatureFlags) {
    const uint32_t sse2 = kCpuFpu | kCpuMmx | kCpuSse | kCpuSse2;
    const uint32_t words[] = {kCpuFpu, sse2, sse2 | kCpuAvx2};
    CpuFeatureFlags = words[form];
  }
  ~ForcedForm() { CpuFeatureFlags = m_detected; }
  ForcedForm(const ForcedForm&) = delete;
  ForcedForm& operator=(const ForcedForm&) = delete;

 private:
  uint32_t m_detected;
};

}  // namespace benchsupport
