// Fixed-view item and its loader.
#include "world/FixedViewItem.h"

#include <new>

#include "core/Engine.h"
#include "display/DirectDrawWindow.h"
#include "items/PictureItem.h"
#include "platform/DebugLog.h"
#include "world/Decor.h"
#include "world/LevelFile.h"
#include "world/PayloadStore.h"
#include "world/Scene.h"

namespace Vorngen {

namespace {
constexpr int kDefaultCursor = 8;
}  // namespace

CFixedViewItem::CFixedViewItem() : CSceneItem(kItemFixedView) {}

CFixedViewItem::~CFixedViewItem() = default;

// False when the class name is already registered, since AddLoader refuses a second entry.
bool CFixedViewItem::RegisterLoader() {
  return CItem::AddLoader("CFixedViewItem", &Loader, &Creater, &FreeRecord, kPayloadSize);
}

// The record is handed over before its texts are read, so when a read fails CItem::Create finds
// the payload and frees it through FreeRecord.
bool CFixedViewItem::Loader(FileHandle file, void** payload) {
  auto* record = CPayloadStore::New<FixedViewRecord>();
  *payload = record;
  if (!record) {
    LogMessage("Erreur( CFixedViewItem \\ Loader ) : Erreur allocation stucture loader  !\n");
    return false;
  }
  LevelFileReader in(file);
  return in.String(record, record->name) && in.String(record, record->pictureFile) &&
         in.String(record, record->third);
}

CItem* CFixedViewItem::Creater(void* payload, CScene* scene) {
  const auto* record = static_cast<const FixedViewRecord*>(payload);
  IEngine* core = GetEngine();
  // The core is tested here because Create uses it without a test of its own.
  if (!record || !scene || !core) return nullptr;
  auto* item = new (std::nothrow) CFixedViewItem();
  if (!item) {
    LogMessage("Erreur( CFixedViewItem \\ Creater ) : Erreur allocation objet  !\n");
    return nullptr;
  }
  // The views can be passed as C strings because the record's texts end in a zero byte. The item
  // covers the whole game area from 0, 0.
  if (!item->Create(record->name.data(), record->pictureFile.data(), 0.0f, 0.0f,
                    core->GetGameWidth(), core->GetGameHeight())) {
    LogMessage("Erreur( CFixedViewItem \\ Creater ) : Erreur création objet  !\n");
    delete item;
    return nullptr;
  }
  // The item shares its scene's script, which decides in Update whether the cursor is set directly
  // or by an event.
  item->SetScriptHandle(scene->GetScriptHandle());
  item->SetNotify(true, scene);
  scene->SetBackgroundItem(item);
  return item;
}

// The scene is not used, so the null that CItem::Create passes after a failed read is fine.
void CFixedViewItem::FreeRecord(void* payload, CScene* /*scene*/) {
  CPayloadStore::Delete<FixedViewRecord>(payload);
}

bool CFixedViewItem::Create(const char* name, const char* pictureFile, float x, float y,
                            float width, float height) {
  if (!Setup(name, x, y, width, height)) {
    LogMessage("Erreur( CFixedViewItem \\ Create ) : Erreur creation class de base !\n");
    return false;
  }
  IEngine* core = GetEngine();
  // The decor's sounds get an update just before the picture is loaded, as no frame update can run
  // on this thread until the load returns.
  if (CDecor* decor = core->GetCurDecorPtr()) decor->UpdateSounds();
  m_picture.reset(NewJpegItem());
  // The outcome of the load is not looked at: the item counts as created even without a picture,
  // and Draw, Refresh and GetMemorySize each allow for a null one.
  if (m_picture) m_picture->Create("Background", pictureFile, &core->GetWindow(), 0.0f, 0.0f);
  return true;
}

void CFixedViewItem::Draw() {
  if (m_visible && m_picture) m_picture->Draw();
}

// With a script the cursor is only requested: SendScriptEvent queues the event, and sends nothing
// while the item's events are off.
void CFixedViewItem::Update(int32_t ms) {
  CItem::Update(ms);
  if (m_scriptHandle == kNoScript)
    GetEngine()->SetCursor(kDefaultCursor);
  else
    SendScriptEvent("SetCursor", nullptr, kDefaultCursor);
}

size_t CFixedViewItem::GetMemorySize() const { return m_picture ? m_picture->GetMemorySize() : 0; }

void CFixedViewItem::Refresh() {
  // The target is set first, so the base class refresh already runs with the back buffer as the
  // item's target.
  m_renderTarget = &BackBufferSurface;
  CItem::Refresh();
  if (m_picture) m_picture->Refresh();
}

}  // namespace Vorngen
