// Payload memory: blocks shared by a scene's payloads, or a store of a payload's own.
#include "world/PayloadStore.h"

#include <algorithm>

namespace Vorngen {

namespace {
// The first block of a payload's own store leaves this much room for its texts.
constexpr size_t kOwnTextRoom = 256;
}  // namespace

void CPayloadStore::Clear() {
  m_blocks.clear();
  m_at = m_end = nullptr;
  m_nextBlock = kFirstBlock;
  m_lastPayload = m_lastEnd = nullptr;
}

bool CPayloadStore::AddBlock(size_t bytes) {
  const size_t size = RoundUp(std::max(bytes, m_nextBlock));
  char* block = new (std::nothrow) char[size];  // aligned to kAlign, as operator new[] aligns
  if (!block) return false;
  m_blocks.emplace_back(block);
  m_at = block;
  m_end = block + size;
  m_nextBlock = std::min(m_nextBlock * 2, kLargestBlock);
  m_lastPayload = m_lastEnd = nullptr;
  return true;
}

CPayloadStore::Header* CPayloadStore::PlaceNew(CPayloadStore* store, size_t bytes) {
  std::unique_ptr<CPayloadStore> own;
  if (!store) {
    own.reset(new (std::nothrow) CPayloadStore());
    if (!own) return nullptr;
    own->m_own = true;
    own->m_nextBlock = bytes + kOwnTextRoom;
    store = own.get();
  }
  if (bytes > store->Room() && !store->AddBlock(bytes)) return nullptr;
  auto* header = static_cast<Header*>(store->TakePayload(bytes));
  header->store = store;
  own.release();
  return header;
}

char* CPayloadStore::PlaceText(size_t bytes) {
  if (!AddBlock(bytes)) return nullptr;
  return m_end -= bytes;
}

void CPayloadStore::Free(void* payload) {
  Header* header = HeaderOf(payload);
  CPayloadStore* store = header->store;
  if (store->m_own) {
    delete store;
    return;
  }
  if (reinterpret_cast<char*>(header) == store->m_lastPayload) {  // its bytes serve again
    store->m_at = store->m_lastPayload;
    store->m_end = store->m_lastEnd;
    store->m_lastPayload = store->m_lastEnd = nullptr;
  }
}

}  // namespace Vorngen
