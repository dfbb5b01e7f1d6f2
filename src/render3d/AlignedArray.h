// Growing array of plain values whose storage starts on a 64-byte boundary.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace Vorngen {

// One block holds the elements, the slack for the alignment shift and, right after the last
// element of the capacity, the block's own address (so no header sits in front of the data).
template <class T>
class AlignedArray {
  static_assert(std::is_trivially_copyable_v<T>, "elements are copied as bytes");

 public:
  static constexpr size_t kAlignment = 64;
  // Slack in whole elements: the alignment shift plus the stored block address.
  static constexpr size_t kSlack = (kAlignment + sizeof(void*) + sizeof(T) - 1) / sizeof(T);

  AlignedArray() = default;
  AlignedArray(const AlignedArray& other) {
    if (other.size()) {
      Allocate(other.size());
      std::memcpy(static_cast<void*>(m_begin), other.m_begin, other.size() * sizeof(T));
      m_end = m_begin + other.size();
    }
  }
  AlignedArray(AlignedArray&& other) noexcept
      : m_begin(other.m_begin), m_end(other.m_end), m_capacityEnd(other.m_capacityEnd) {
    other.m_begin = other.m_end = other.m_capacityEnd = nullptr;
  }
  AlignedArray& operator=(const AlignedArray& other) {
    if (this != &other) {
      AlignedArray copy(other);
      Swap(copy);
    }
    return *this;
  }
  AlignedArray& operator=(AlignedArray&& other) noexcept {
    if (this != &other) {
      Release();
      Swap(other);
    }
    return *this;
  }
  ~AlignedArray() { Release(); }

  T* begin() { return m_begin; }
  T* end() { return m_end; }
  const T* begin() const { return m_begin; }
  const T* end() const { return m_end; }
  T* data() { return m_begin; }
  const T* data() const { return m_begin; }
  size_t size() const { return size_t(m_end - m_begin); }
  size_t capacity() const { return size_t(m_capacityEnd - m_begin); }
  bool empty() const { return m_begin == m_end; }
  T& operator[](size_t i) { return m_begin[i]; }
  const T& operator[](size_t i) const { return m_begin[i]; }

  void reserve(size_t n) {
    if (n > capacity()) Reallocate(n);
  }
  void push_back(const T& value) {
    if (m_end == m_capacityEnd) {
      const T copy = value;  // value may live in the old block
      Reallocate(size() + std::max<size_t>(size(), 1));
      *m_end++ = copy;
      return;
    }
    *m_end++ = value;
  }
  // count copies of value at position, later elements moving back.
  void insert(T* position, size_t count, const T& value) {
    const size_t at = size_t(position - m_begin);
    const T copy = value;
    if (size() + count > capacity()) Reallocate(size() + std::max(size(), count));
    std::memmove(static_cast<void*>(m_begin + at + count), m_begin + at, (size() - at) * sizeof(T));
    std::fill(m_begin + at, m_begin + at + count, copy);
    m_end += count;
  }
  void clear() { m_end = m_begin; }  // storage kept
  void Release() {
    if (m_begin) std::free(BlockAddress());
    m_begin = m_end = m_capacityEnd = nullptr;
  }

  // The block address stored behind the capacity (for tests of the layout).
  void* BlockAddress() const {
    void* block;
    std::memcpy(&block, static_cast<const void*>(m_capacityEnd), sizeof block);
    return block;
  }

 private:
  void Swap(AlignedArray& o) {
    std::swap(m_begin, o.m_begin);
    std::swap(m_end, o.m_end);
    std::swap(m_capacityEnd, o.m_capacityEnd);
  }
  void Allocate(size_t n) {
    void* block = std::malloc((n + kSlack) * sizeof(T));
    if (!block) throw std::bad_alloc();
    const uintptr_t aligned =
        (reinterpret_cast<uintptr_t>(block) + kAlignment - 1) & ~uintptr_t(kAlignment - 1);
    m_begin = reinterpret_cast<T*>(aligned);
    m_end = m_begin;
    m_capacityEnd = m_begin + n;
    std::memcpy(static_cast<void*>(m_capacityEnd), &block, sizeof block);
  }
  void Reallocate(size_t n) {
    T* oldBegin = m_begin;
    const size_t count = size();
    void* oldBlock = oldBegin ? BlockAddress() : nullptr;
    Allocate(n);
    if (count) std::memcpy(static_cast<void*>(m_begin), oldBegin, count * sizeof(T));
    m_end = m_begin + count;
    std::free(oldBlock);
  }

  T* m_begin = nullptr;
  T* m_end = nullptr;
  T* m_capacityEnd = nullptr;
};

}  // namespace Vorngen
