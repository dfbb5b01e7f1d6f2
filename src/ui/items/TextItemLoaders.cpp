// Level-file loaders of the text and link-text items: payloads checked where they are read.
#include "ui/items/TextItemLoaders.h"

#include <cmath>
#include <new>

#include "platform/DebugLog.h"
#include "ui/items/LinkTextItem.h"
#include "ui/items/TxtItem.h"
#include "world/LevelFile.h"
#include "world/PayloadStore.h"
#include "world/Scene.h"

namespace Vorngen {

namespace {
// Positions and sizes are screen fractions: anything past this is damage, not a layout.
constexpr float kMaxFraction = 64.0f;

// Reads x, y, width and height in that order. The finite test is needed beside the limit because a
// NaN compares false with everything and would pass it. Negative values down to -64 are accepted,
// as a negative size asks for the natural one.
bool Rectangle(FileHandle file, float& x, float& y, float& width, float& height) {
  if (!LevelFile::Float(file, x) || !LevelFile::Float(file, y) || !LevelFile::Float(file, width) ||
      !LevelFile::Float(file, height))
    return false;
  for (float v : {x, y, width, height})
    if (!std::isfinite(v) || std::fabs(v) > kMaxFraction) return false;
  return true;
}

// The file reader delivers a signed value; the cast keeps its bits, so -1 becomes 0xFFFFFFFF.
bool Color(FileHandle file, uint32_t& color) {
  int32_t value = 0;
  if (!LevelFile::Int32(file, value)) return false;
  color = static_cast<uint32_t>(value);
  return true;
}

// The payload pointer is stored before any field is read, so a record whose reading fails halfway
// can still be reached and freed through it. It is null when the allocation failed.
template <class Record>
Record* NewRecord(void** payload, const char* where) {
  auto* record = CPayloadStore::New<Record>();
  *payload = record;
  if (!record) LogMessage("Erreur( %s \\ Loader ) : Erreur allocation stucture loader  !\n", where);
  return record;
}

// The item joins the scene's script and notifications, as every scene item does.
CItem* Attach(CItem* item, CScene* scene) {
  item->SetScriptHandle(scene->GetScriptHandle());
  item->SetNotify(true, scene);
  return item;
}
}  // namespace

namespace textitems {

// The order of the calls is the field order in the file, and the chain stops at the first failed
// read. The range checks come last because they need the values: horizontal 0 to 4, vertical 0 to
// 3, font not negative. On failure the record stays in the payload for FreeTxtItem.
bool LoadTxtItem(FileHandle file, void** payload) {
  TxtItemRecord* r = NewRecord<TxtItemRecord>(payload, "CTxtItem");
  if (!r) return false;
  if (!LevelFile::String(file, r->name) || !LevelFile::String(file, r->text) ||
      !LevelFile::Int32(file, r->font) || !Color(file, r->color) ||
      !Rectangle(file, r->x, r->y, r->width, r->height) || !LevelFile::Int32(file, r->horizontal) ||
      !LevelFile::Int32(file, r->vertical) || r->font < 0 || r->horizontal < 0 ||
      r->horizontal > 4 || r->vertical < 0 || r->vertical > 3) {
    LogMessage("Erreur( CTxtItem \\ Loader ) : Erreur lecture texte %s !\n", r->name.c_str());
    return false;
  }
  return true;
}

// The payload is only read, and it remains allocated until FreeTxtItem.
CItem* CreateTxtItem(void* payload, CScene* scene) {
  const auto* r = static_cast<const TxtItemRecord*>(payload);
  if (!r || !scene) return nullptr;
  auto* item = new (std::nothrow) CTxtItem();
  if (!item || !item->Create(r->name.c_str(), r->text.c_str(), r->font, &r->color, r->x, r->y,
                             r->horizontal, r->vertical, r->width, r->height)) {
    LogMessage("Erreur( CTxtItem \\ Creater ) : Erreur création objet  !\n");
    // Serves both failures, as deleting null does nothing.
    delete item;
    return nullptr;
  }
  return Attach(item, scene);
}

// The payload arrives untyped; naming the record type lets its strings be destroyed properly.
void FreeTxtItem(void* payload, CScene*) { CPayloadStore::Delete<TxtItemRecord>(payload); }

// Unlike the plain text record, the colours follow the rectangle here, and the record ends with a
// single byte for the memo flag.
bool LoadLinkTextItem(FileHandle file, void** payload) {
  LinkTextItemRecord* r = NewRecord<LinkTextItemRecord>(payload, "CLinkTextItem");
  if (!r) return false;
  if (!LevelFile::String(file, r->name) || !LevelFile::String(file, r->text) ||
      !LevelFile::Int32(file, r->font) || !Rectangle(file, r->x, r->y, r->width, r->height) ||
      !Color(file, r->textColor) || !Color(file, r->linkColor) ||
      !Color(file, r->overColor) || !Color(file, r->secondLinkColor) ||
      !LevelFile::Byte(file, r->memoSelection) || r->font < 0) {
    LogMessage("Erreur( CLinkTextItem \\ Loader ) : Erreur lecture texte %s !\n", r->name.c_str());
    return false;
  }
  return true;
}

CItem* CreateLinkTextItem(void* payload, CScene* scene) {
  const auto* r = static_cast<const LinkTextItemRecord*>(payload);
  if (!r || !scene) return nullptr;
  auto* item = new (std::nothrow) CLinkTextItem();
  if (item) {
    // Colours and memo flag are set before Create, so they are already in place when it runs.
    item->SetColors(&r->textColor, &r->linkColor, &r->overColor, r->secondLinkColor);
    item->SetMemoSelection(r->memoSelection != 0);
  }
  if (!item ||
      !item->Create(r->name.c_str(), r->text.c_str(), r->font, r->x, r->y, r->width, r->height)) {
    LogMessage("Erreur( CLinkTextItem \\ Creater ) : Erreur création objet  !\n");
    delete item;
    return nullptr;
  }
  return Attach(item, scene);
}

void FreeLinkTextItem(void* payload, CScene*) {
  CPayloadStore::Delete<LinkTextItemRecord>(payload);
}

}  // namespace textitems

// May be called again: a name that is already registered is skipped and counts as success.
bool RegisterTextItemLoaders() {
  using namespace textitems;
  bool ok = true;
  if (!CItem::FindLoader("CTxtItem"))
    ok = CItem::AddLoader("CTxtItem", &LoadTxtItem, &CreateTxtItem, &FreeTxtItem,
                          static_cast<int32_t>(sizeof(TxtItemRecord)));
  if (!CItem::FindLoader("CLinkTextItem"))
    ok = CItem::AddLoader("CLinkTextItem", &LoadLinkTextItem, &CreateLinkTextItem,
                          &FreeLinkTextItem, static_cast<int32_t>(sizeof(LinkTextItemRecord))) &&
         ok;
  return ok;
}

}  // namespace Vorngen
