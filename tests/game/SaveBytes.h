// Test helpers for game save records: a builder of hand-made blocks, a writer that fails after a
// given number of bytes, and the checks that every cut block and every failed write are refused.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/SaveStream.h"

namespace testsupport {

// Little-endian record builder.
struct Bytes {
  std::vector<uint8_t> v;
  Bytes& I32(int64_t x) {
    auto u = static_cast<uint32_t>(x);
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
  }
  Bytes& Name(const std::string& s) {
    I32(static_cast<int64_t>(s.size()));
    v.insert(v.end(), s.begin(), s.end());
    return *this;
  }
  // A combination element: name, age, serial, state, kept flag.
  Bytes& Element(const std::string& name, int64_t age = 0, int64_t serial = -1, int64_t state = 0,
                 int64_t kept = 0) {
    return Name(name).I32(age).I32(serial).I32(state).I32(kept);
  }
  Bytes& Append(const Bytes& other) {
    v.insert(v.end(), other.v.begin(), other.v.end());
    return *this;
  }
};

// Accepts writes until `limit` bytes have gone through.
class LimitedWriter : public Vorngen::CSaveOutput {
 public:
  explicit LimitedWriter(size_t limit) : m_limit(limit) {}
  bool Write(const void*, size_t size) override {
    if (m_written + size > m_limit) return false;
    m_written += size;
    return true;
  }

 private:
  size_t m_limit;
  size_t m_written = 0;
};

// load(reader) -> bool; state() -> a comparable snapshot. Every proper prefix of `whole` must
// fail and leave the state as it was; `whole` itself must load.
template <class Load, class State>
void ExpectEveryCutFails(const std::vector<uint8_t>& whole, Load load, State state) {
  const auto before = state();
  for (size_t size = 0; size < whole.size(); ++size) {
    Vorngen::CMemorySaveInput r(whole.data(), size);
    ASSERT_FALSE(load(r)) << "cut at " << size;
    ASSERT_TRUE(state() == before) << "cut at " << size;
  }
  Vorngen::CMemorySaveInput r(whole);
  EXPECT_TRUE(load(r));
  EXPECT_EQ(r.Remaining(), 0u);
}

// save(writer) -> bool must fail for every writer that stops before `size` bytes.
template <class Save>
void ExpectEveryWriteFailureReported(size_t size, Save save) {
  for (size_t limit = 0; limit < size; ++limit) {
    LimitedWriter w(limit);
    ASSERT_FALSE(save(w)) << "limit " << limit;
  }
  LimitedWriter enough(size);
  EXPECT_TRUE(save(enough));
}

}  // namespace testsupport
