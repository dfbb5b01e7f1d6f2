// What the pixel benchmarks share: the memcpy and memset references and the feature word of a
// form.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/CpuInfo.h"

namespace benchsupport {

// `bytes` bytes starting on a page, filled with `value`. Two heap vectors of a few pages lie one
// chunk header apart, 16 bytes modulo 4 KiB: glibc's string-move copy then runs at a tenth of the
// bandwidth, so both sides of a reference copy start on a page.
struct PageBuffer {
  PageBuffer(size_t bytes, uint8_t value)
      : data(static_cast<uint8_t*>(std::aligned_alloc(4096, (bytes + 4095) / 4096 * 4096))) {
    std::memset(data.get(), value, bytes);
  }
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, Free> data;
};

// memcpy of `bytes` bytes: the reference of a group that reads and writes.
inline void Memcpy(benchmark::State& state, size_t bytes) {
  PageBuffer a(bytes, 1), b(bytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data.get(), a.data.get(), bytes);
    benchmark::DoNotOptimize(b.data.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// memset of `bytes` bytes: the reference of a group that only writes.
inline void Memset(benchmark::State& state, size_t bytes) {
  PageBuffer b(bytes, 2);
  uint8_t value = 0;
  for (auto _ : state) {
    std::memset(b.data.get(), ++value, bytes);
    benchmark::DoNotOptimize(b.data.get());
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
