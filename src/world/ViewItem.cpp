// View item and its loader.
#include "world/ViewItem.h"

#include <new>

#include "world/LevelFile.h"
#include "world/PayloadStore.h"

namespace Vorngen {

bool CViewItem::RegisterLoader() {
  return CItem::AddLoader("CViewItem", &Loader, &Creator, &FreeRecord, kPayloadSize);
}

bool CViewItem::Loader(FileHandle file, void** payload) {
  // The record is handed over before the reads, so a cut file still leaves the caller a pointer
  // that FreeRecord can take.
  auto* record = CPayloadStore::New<ViewItemRecord>();
  *payload = record;
  if (!record) return false;
  CQuaternion& q = record->orientation;
  LevelFileReader in(file);
  // The order of the reads is the layout of the file, and the first failing read ends the chain
  // with the remaining fields at their defaults.
  return in.String(record, record->name) && in.Float(q.x) && in.Float(q.y) && in.Float(q.z) &&
         in.Float(q.w) && in.Vector(record->position) && in.Float(record->fov);
}

CItem* CViewItem::Creator(void* payload, CScene* /*scene*/) {
  const auto* record = static_cast<const ViewItemRecord*>(payload);
  if (!record) return nullptr;
  auto* item = new (std::nothrow) CViewItem();
  if (item && !item->Create(record->name.data(), record)) {
    delete item;
    return nullptr;
  }
  return item;
}

void CViewItem::FreeRecord(void* payload, CScene* /*scene*/) {
  CPayloadStore::Delete<ViewItemRecord>(payload);
}

bool CViewItem::Create(const char* name, const ViewItemRecord* payload) {
  // Only the pointer is kept, so the record must outlive the item or at least its last use of the
  // payload.
  m_payload = payload;
  return Setup(name, 0.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace Vorngen
