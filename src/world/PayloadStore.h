// Memory of the item payloads that the level file's loaders make, and of the texts they keep.
// While a store is open on a thread, the payloads made there are placed one after another in the
// store's blocks, which go back to the heap together when the store is cleared; with no store
// open, a payload gets a store of its own, which goes with it. A payload's texts lie in its store.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace Vorngen {

class CPayloadStore {
 public:
  CPayloadStore() = default;
  // Clears the store.
  ~CPayloadStore() { Clear(); }
  CPayloadStore(const CPayloadStore&) = delete;
  CPayloadStore& operator=(const CPayloadStore&) = delete;

  // Gives every block back. The payloads placed in them must have been destroyed first.
  void Clear();
  size_t GetBlockCount() const { return m_blocks.size(); }

  // The payloads made on this thread while the scope lives go to the store.
  class Scope {
   public:
    explicit Scope(CPayloadStore& store) : m_outer(t_open) { t_open = &store; }
    ~Scope() { t_open = m_outer; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    CPayloadStore* m_outer;
  };

  // A value-initialised T in the open store, or in a store of its own when none is open; null
  // when the memory cannot be had.
  template <typename T>
  static T* New() {
    static_assert(alignof(T) <= kAlign, "payloads are aligned to 16 bytes at most");
    constexpr size_t bytes = RoundUp(sizeof(Header) + sizeof(T));
    CPayloadStore* store = t_open;
    Header* header;
    if (store && bytes <= store->Room()) {
      header = static_cast<Header*>(store->TakePayload(bytes));
      header->store = store;
    } else {
      header = PlaceNew(store, bytes);
      if (!header) return nullptr;
    }
    return new (header + 1) T();
  }
  // Destroys a payload made by New<T> and gives its memory back: its own store goes; in a shared
  // store its bytes and its texts' serve again only when it is the last payload placed. Null is
  // ignored.
  template <typename T>
  static void Delete(void* payload) {
    if (!payload) return;
    static_cast<T*>(payload)->~T();
    Free(payload);
  }
  // A copy of count bytes, followed by a zero byte, in the store of the payload; false when the
  // memory cannot be had.
  static bool Text(const void* payload, const char* bytes, size_t count, std::string_view& text) {
    CPayloadStore* store = HeaderOf(payload)->store;
    char* at = count < store->Room() ? store->m_end -= count + 1 : store->PlaceText(count + 1);
    if (!at) return false;
    Copy(at, bytes, count);
    at[count] = '\0';
    text = std::string_view(at, count);
    return true;
  }

 private:
  static constexpr size_t kAlign = alignof(std::max_align_t);
  static constexpr size_t kFirstBlock = 4096;
  static constexpr size_t kLargestBlock = 65536;
  static constexpr size_t RoundUp(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

  // Names and file names are short: up to 16 bytes, two copies of a fixed size that may overlap,
  // with no call.
  static void Copy(char* to, const char* from, size_t count) {
    if (count >= 8 && count <= 16) {
      std::memcpy(to, from, 8);
      std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4 && count < 8) {
      std::memcpy(to, from, 4);
      std::memcpy(to + count - 4, from + count - 4, 4);
    } else {
      std::memcpy(to, from, count);
    }
  }

  // Before each payload: the store it lies in.
  struct alignas(kAlign) Header {
    CPayloadStore* store;
  };
  static Header* HeaderOf(const void* payload) {
    return const_cast<Header*>(static_cast<const Header*>(payload) - 1);
  }

  // Payloads are placed upward from a block's start, texts downward from its end.
  size_t Room() const { return static_cast<size_t>(m_end - m_at); }
  void* TakePayload(size_t bytes) {
    m_lastPayload = m_at;
    m_lastEnd = m_end;
    m_at += bytes;
    return m_lastPayload;
  }
  // A payload's place and header, in a new block or in a store of its own; null when the memory
  // cannot be had.
  static Header* PlaceNew(CPayloadStore* store, size_t bytes);
  // A text's place in a new block; null when it cannot be had.
  char* PlaceText(size_t bytes);
  // A new last block of at least that many bytes.
  bool AddBlock(size_t bytes);
  static void Free(void* payload);

  std::vector<std::unique_ptr<char[]>> m_blocks;
  char* m_at = nullptr;   // the first free byte of the last block
  char* m_end = nullptr;  // the end of its free bytes
  size_t m_nextBlock = kFirstBlock;
  char* m_lastPayload = nullptr;  // the header of the payload placed last, in the last block
  char* m_lastEnd = nullptr;      // m_end before that payload's texts
  bool m_own = false;             // made for one payload, and deleted with it

  static inline thread_local CPayloadStore* t_open = nullptr;
};

}  // namespace Vorngen
