// Scene: items from their records, activation and deactivation, the frame update, sprites and
// views.
#include "world/Scene.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/Engine.h"
#include "display/DirectDrawWindow.h"
#include "platform/DebugLog.h"
#include "script/LiveObjects.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "world/Decor.h"
#include "world/LevelFile.h"
#include "world/Panorama.h"
#include "world/SpwItem.h"
#include "world/SpwSprite.h"
#include "world/ViewItem.h"

namespace Vorngen {

namespace {
constexpr int kItemRecordMinBytes = 12;  // name, loader class, payload size

// Does nothing when there is no engine, so scenes can create their items with no interface to show
// the progress.
void SendInterfaceCommand(const char* command, const char* arguments) {
  IEngine* core = PeekEngine();
  if (core) core->SendInterfaceCommand(command, arguments);
}
}  // namespace

CScene::CScene() { CLiveObjects::Add(this, LiveObjectKind::Scene); }

// The qualified call runs this class's Release whatever a derived class overrides. The scene
// leaves the live-object list only after its script, items and records are gone.
CScene::~CScene() {
  CScene::Release();
  CLiveObjects::Remove(this);
}

// The base Init takes the name, script file and volume. The decor pointer is kept as a plain
// reference that the scene does not delete, and -1 in m_lastUpdate means that no frame has been
// timed yet.
bool CScene::Create(CDecor* decor, const char* name, const char* scriptFile, float volume) {
  if (!Init(name, scriptFile, volume)) {
    LogMessage("Erreur( CScene \\ Create ):Erreur appel fonction de base !\n");
    return false;
  }
  m_lastUpdate = -1;
  m_decor = decor;
  return true;
}

// Starts a new block, sized between 1 and kRecordBlock. With 300 records to read, the blocks hold
// 128, 128 and 44 slots. Earlier blocks stay where they are, because m_records holds raw pointers
// into them.
ItemRecord* CScene::NewRecordBlock(size_t expected) {
  const size_t count = std::clamp<size_t>(expected, 1, kRecordBlock);
  m_recordBlocks.emplace_back(new ItemRecord[count]);
  m_nextRecord = m_recordBlocks.back().get();
  m_recordRoom = count;
  return m_nextRecord;
}

bool CScene::RefuseItem() {
  LogMessage("Erreur( CScene \\ AddItem ):Pointeur d'item invalide !\n");
  return false;
}

// ---- items ----

void CScene::DeleteItem(ItemRecord& record) {
  // Each container that may hold the pointer is emptied of it before the delete, so nothing later
  // in the frame reaches a dead item. The record itself stays, with a null item, and CreateItems
  // can build it again.
  CItem* item = record.item;
  m_sprites.erase(std::remove(m_sprites.begin(), m_sprites.end(), item), m_sprites.end());
  m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
  if (m_background == item) m_background = nullptr;
  // Compares pointers rather than looking up the record's name: when two views share a name, the
  // map entry belongs to the one filed last and must survive the deletion of the other.
  for (auto it = m_views.begin(); it != m_views.end();)
    it = it->second == item ? m_views.erase(it) : std::next(it);
  delete item;
  record.item = nullptr;
  CountMemory();
}

// Puts a new item in exactly one place according to its kind. The containers only refer to items;
// the records own them. If several warps or fixed views are filed, the last becomes the
// background, while the earlier ones still live through their records.
void CScene::FileItem(const ItemRecord& record) {
  CItem* item = record.item;
  switch (item->GetKind()) {
    case kItemSpw:
      m_sprites.push_back(static_cast<CSpwItem*>(item));
      break;
    case kItemView:
      m_views[record.name] = static_cast<CViewItem*>(item);
      break;
    case kItemWarp:
    case kItemFixedView:
      m_background = item;
      break;
    default:
      m_items.push_back(item);
      break;
  }
}

// Brings the live items in line with the ignored names, so it can be called again on a scene that
// already has items: existing ones are kept, newly ignored ones are deleted, and the others are
// created. Activate calls it first, then Draw whenever the ignored names have changed.
void CScene::CreateItems() {
  const std::string count = std::to_string(m_records.size());
  SendInterfaceCommand("SetProgressBarRange", count.c_str());
  IEngine* core = PeekEngine();
  for (auto& record : m_records) {
    if (core && core->IsIgnoredItem(record->name.c_str())) {
      if (record->item) DeleteItem(*record);
    } else if (!record->item && record->creator) {
      // A creator that returns null leaves the record without an item, so the next call tries it
      // again.
      record->item = record->creator(record->payload, this);
      if (record->item) FileItem(*record);
    }
    // Advances once per record, ignored or not, to match the range sent above, which is the number
    // of records.
    SendInterfaceCommand("UpdateProgressBar", "1");
  }
  SendInterfaceCommand("CloseProgressBar", count.c_str());
  CountMemory();
}

// Recounts from zero instead of adjusting totals, so it stays right after both creations and
// deletions.
void CScene::CountMemory() {
  m_itemMemory = m_spriteMemory = 0;
  for (const auto& record : m_records) {
    if (!record->item) continue;
    (record->item->GetKind() == kItemSpw ? m_spriteMemory : m_itemMemory) +=
        record->item->GetMemorySize();
  }
}

// Deletes through the records, which own the items, and then clears the lists that merely point at
// them. Records and payloads are kept, so the scene can be activated again without reading the
// level file.
void CScene::ReleaseItems() {
  for (auto& record : m_records) {
    delete record->item;
    record->item = nullptr;
  }
  m_sprites.clear();
  m_items.clear();
  m_views.clear();
  m_background = nullptr;
  m_itemMemory = m_spriteMemory = 0;
  CSpwSprite::FlushCache();
}

// ---- activation ----

void CScene::Activate() {
  // Without this, the first script update after a return to the scene would receive the whole time
  // spent away as its elapsed time.
  m_lastUpdate = -1;
  m_soundManager = m_decor ? m_decor->GetSoundManager() : nullptr;
  // Leaving here keeps m_active false and creates no item, so a later UnActivate has nothing to
  // undo. A null decor also ends here, which is why the code below uses m_decor without a test.
  if (!m_soundManager) {
    LogMessage("Erreur( CScene \\ Activate ):Erreur pointeur de sound-manager invalide !\n");
    return;
  }
  m_soundManager->SetScriptHandle(m_scriptHandle);
  // Must be emptied before CreateItems and read after it: the names present once the items exist
  // decide which of the decor's sounds stay.
  m_sceneSoundNames.clear();
  CreateItems();
  // The scene's own decor, whatever the core holds as current.
  auto& loaded = m_decor->LoadedSoundNames();
  // Destroys the sounds that this scene does not use and leaves the shared ones loaded. If the
  // decor holds a and b and the scene needs b and c, a is destroyed, b is untouched, and the
  // insert below adds c.
  for (auto it = loaded.begin(); it != loaded.end();) {
    if (m_sceneSoundNames.count(it->first)) {
      ++it;
      continue;
    }
    m_soundManager->DestroySound(it->first.c_str());
    it = loaded.erase(it);
  }
  for (const auto& entry : m_sceneSoundNames) loaded.insert(entry);
  auto& states = m_decor->SpriteStates();
  // Drops the saved states whose key matches no sprite of this scene. It has to come before
  // RestoreState, so that only states of present sprites remain in the decor.
  for (auto it = states.begin(); it != states.end();) {
    bool kept = false;
    for (CSpwItem* sprite : m_sprites) kept = kept || sprite->GetKey() == it->first;
    it = kept ? std::next(it) : states.erase(it);
  }
  for (CSpwItem* sprite : m_sprites) sprite->RestoreState(m_decor);
  // The decor's ambience is started by the first of its scenes to get here; the flag keeps later
  // activations from starting it over.
  if (!m_decor->IsAmbienceStarted()) {
    m_decor->GetAmbience().Start(m_soundManager);
    m_decor->SetAmbienceStarted(true);
  }
  m_ambience.Start(m_soundManager);
  m_active = true;
  // Comes last, so that the script's initialization finds the items created, the sprite states
  // restored and the scene marked active.
  if (m_scriptManager) m_scriptManager->InitializeScript(m_scriptHandle);
}

void CScene::UnActivate() {
  // Once is enough: a second pass would pop the ambience's registry entries of other owners and
  // run the script's UnInitialize again (a decor is deactivated, then destroyed).
  if (!m_active) return;
  // States are saved while the sprites still exist; ReleaseItems below deletes them. The ambience
  // and the script handle likewise need m_soundManager before it is set to null.
  for (CSpwItem* sprite : m_sprites) sprite->SaveState(m_decor);
  m_ambience.Stop(m_soundManager);
  if (m_scriptManager) m_scriptManager->UnInitializeScript(m_scriptHandle);
  if (m_soundManager) m_soundManager->SetScriptHandle(0);
  ReleaseItems();
  m_soundManager = nullptr;
  m_active = false;
}

void CScene::Release() {
  // Clearing m_scriptManager makes a second Release, such as the one from the destructor, skip the
  // script. The record loop is then empty too, so calling Release twice does no further work.
  if (m_scriptManager && m_scriptHandle != kNoScript) {
    m_scriptManager->DestroyScript(m_scriptHandle);
    m_scriptManager = nullptr;
  }
  m_sprites.clear();
  m_items.clear();
  m_views.clear();
  m_background = nullptr;
  for (auto& record : m_records) {
    if (record->item) {
      record->item->CItem::Release();
      delete record->item;
      record->item = nullptr;
    }
    // Runs for every record, with or without a live item, since the payload belongs to the record.
    // The loader class name selects how it is destroyed, so this must precede clearing the payload
    // store and the record blocks.
    CItem::Destroyer(record->loaderClass.c_str(), record->payload, this);
    record->payload = nullptr;
  }
  m_records.clear();
  m_payloads.Clear();
  m_recordBlocks.clear();
  m_nextRecord = nullptr;
  m_recordRoom = 0;
  m_dropped.clear();
}

// Walks the records, so a scene whose items are not created logs one message per record.
void CScene::Refresh() {
  for (auto& record : m_records) {
    if (record->item)
      record->item->Refresh();
    else
      LogMessage("Erreur( CScene \\ Refresh ):Erreur pointeur de warp invalide !\n");
  }
}

// ---- frame update ----

void CScene::SortSprites(CFrame& reference) {
  // Orders m_sprites from nearest to farthest from the reference. Squared distances give the same
  // order as real ones without a square root: distances 2 and 3 compare as 4 and 9. Keys are
  // computed once per sprite beforehand, so the comparison does no frame work.
  CFrame* root = CFrame::Root();
  const C3DVector eye = reference.GetPosition(root);
  m_sortKeys.clear();
  for (CSpwItem* sprite : m_sprites) {
    CFrame frame = sprite->GetFrame();
    m_sortKeys.emplace_back((frame.GetPosition(root) - eye).LengthSquared(), sprite);
  }
  std::sort(m_sortKeys.begin(), m_sortKeys.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < m_sortKeys.size(); ++i) m_sprites[i] = m_sortKeys[i].second;
}

// Serves a pending request to drop the focus. The last focus name carries a three-letter prefix,
// SPW for a sprite or ZCN for a zone, followed by the item name; the item's script is notified
// with both flags false. The request is cleared even when no item matches, so it is handled once.
void CScene::FollowFocusReset() {
  IEngine* core = PeekEngine();
  if (!core || !core->FocusResetRequest()) return;
  const std::string last = core->LastFocusName();
  const bool sprite = last.compare(0, 3, "SPW") == 0;
  if (sprite || last.compare(0, 3, "ZCN") == 0) {
    // The name is the whole rest of the focus, blanks included.
    const std::string name = last.substr(3);
    if (CItem* item = FindItem(name.c_str())) {
      if (item->GetScriptHandle() != kNoScript && m_scriptManager) {
        if (sprite)
          m_scriptManager->SpriteNotifyScript(item->GetScriptHandle(), name.c_str(), false, false);
        else
          m_scriptManager->ZoneClicNotifyScript(item->GetScriptHandle(), name.c_str(), false,
                                                false);
      }
      core->SetLastFocusName("");
    }
  }
  core->SetFocusResetRequest(false);
}

// The order matters. Sprites are sorted and warps updated first, then the focus reset is served
// while the previous frame's focus name is still known. After that the focus name is emptied, and
// layer 0 sprites, the other items and layer 1 sprites are updated in turn. The script runs after
// the items, and the focus name left at the end becomes the last one for the next frame.
bool CScene::Update(int ms) {
  IEngine* core = PeekEngine();
  SortSprites(Panorama().Camera().Frame());
  for (auto& record : m_records)
    if (record->item && record->item->GetKind() == kItemWarp) record->item->Update(ms);
  FollowFocusReset();
  if (core) core->SetFocusName("");
  for (size_t i = 0; i < m_sprites.size(); ++i)
    if (m_sprites[i]->GetLayer() == 0) m_sprites[i]->Update(ms);
  for (auto& record : m_records) {
    CItem* item = record->item;
    if (item && item->GetKind() != kItemSpw && item->GetKind() != kItemWarp) item->Update(ms);
  }
  for (size_t i = 0; i < m_sprites.size(); ++i)
    if (m_sprites[i]->GetLayer() == 1) m_sprites[i]->Update(ms);
  // The elapsed time is 0 on the first frame after activation. The unsigned subtraction keeps it
  // right when the clock passes the signed limit: from 2147483640 to -2147483640 it gives 16.
  if (m_scriptManager && m_scriptHandle != kNoScript)
    m_scriptManager->ScriptUpdate(
        m_scriptHandle,
        m_lastUpdate == -1 ? 0u : static_cast<uint32_t>(ms) - static_cast<uint32_t>(m_lastUpdate));
  if (core) core->SetLastFocusName(core->FocusName());
  m_ambience.Update(m_soundManager, ms);
  m_lastUpdate = ms;
  return true;
}

// Lets sounds advance outside the frame update, with a time freshly taken from the engine. It does
// nothing while the scene has no sound manager, that is, outside activation.
void CScene::UpdateSounds() {
  IEngine* core = PeekEngine();
  if (!m_soundManager || !core) return;
  const int32_t now = core->UpdateFrameTime();
  m_soundManager->Update(now);
  m_ambience.Update(m_soundManager, now);
}

// ---- drawing ----

bool CScene::HasPanoramaBackground() const {
  return m_background && Panorama().IsPanorama(m_background);
}

void CScene::Draw() {
  IEngine* core = PeekEngine();
  // Done before drawing starts, because CreateItems may delete items that the lists below would
  // otherwise still draw.
  if (core && core->TakeIgnoredNamesChanged()) CreateItems();
  if (m_kind == 0 && m_table == SceneTable::Panorama)
    DrawPanorama();
  else if (m_kind == 2 && m_table == SceneTable::Sprite)
    DrawSprites();
}

// Aims the cube faces at the camera, then draws sprites and background in an order that depends on
// the renderer. Hardware draws the background and then both layers. Software saves the faces,
// draws layer 0 before the background and layer 1 after it, and restores the faces at the end.
void CScene::DrawPanorama() {
  IEngine* core = PeekEngine();
  IPanorama& panorama = Panorama();
  CFrame* root = CFrame::Root();
  CCamera& camera = panorama.Camera();
  const bool faces = HasPanoramaBackground();
  if (faces) {
    panorama.SetFaceSetPosition(camera.Frame().GetPosition(root));
    for (int face = 0; face < kCubeFaceCount; ++face) {
      CCamera& faceCamera = panorama.SelectFace(face);
      // Gives each face the part of it that the current view covers, as projected from the main
      // camera.
      panorama.SetFaceRect(m_background, face, CCamera::ProjectViewRect(faceCamera, camera));
    }
  }
  SortSprites(camera.Frame());
  auto drawLayer = [this](int32_t layer) {
    // Runs backwards through the nearest-first list, so far sprites are drawn first and near ones
    // cover them.
    for (size_t i = m_sprites.size(); i-- > 0;)
      if (m_sprites[i]->GetLayer() == layer) m_sprites[i]->Draw();
  };
  if (core && core->IsHardware()) {
    if (m_background) m_background->Draw();
    drawLayer(0);
    drawLayer(1);
  } else {
    for (CSpwItem* sprite : m_sprites) sprite->PreDraw();
    if (faces) {
      panorama.LockFaces();
      panorama.SaveFaces(m_background);
      panorama.UnlockFaces();
    }
    drawLayer(0);
    if (m_background) m_background->Draw();
    drawLayer(1);
  }
  for (CItem* item : m_items) item->Draw();
  BackBufferSurface.flags |= CImage::kLockWrite;
  BackBufferSurface.Lock(0);
  // The condition mirrors the software branch above, including the case of no engine, so faces are
  // restored exactly when they were saved.
  if (faces && !(core && core->IsHardware())) {
    panorama.LockFaces();
    panorama.RestoreFaces(m_background);
    panorama.UnlockFaces();
    panorama.ClearFaceMasks(m_background);
  }
  BackBufferSurface.flags &= CImage::kUnlockMask;
  BackBufferSurface.Unlock();
}

void CScene::DrawSprites() {
  if (m_background) m_background->Draw();
  IEngine* core = PeekEngine();
  CScene* current = core ? core->GetCurScenePtr() : nullptr;
  // The camera is looked up once per scene and the outcome remembered, even a null one, which
  // avoids a search by name on every draw. It is the engine's current scene that holds the camera,
  // and that need not be this scene.
  if (current && !current->m_decorCameraLooked) {
    current->m_decorCamera =
        current->m_decor ? current->m_decor->FindCamera(current->GetName().c_str()) : nullptr;
    current->m_decorCameraLooked = true;
  }
  // Without a decor camera the sprites keep the order of the last sort.
  if (current && current->m_decorCamera) SortSprites(current->m_decorCamera->Frame());
  for (size_t i = m_sprites.size(); i-- > 0;) {
    m_sprites[i]->PreDraw();
    m_sprites[i]->Draw();
  }
  for (CItem* item : m_items) item->Draw();
}

// ---- views and camera ----

bool CScene::View(const char* view, bool smooth) {
  if (m_table != SceneTable::Panorama) return true;
  auto it = m_views.find(view ? view : "");
  if (it == m_views.end()) {
    LogMessage("Erreur( CScene \\ View ):Erreur view introuvable !\n");
    return false;
  }
  bool result = false;
  if (m_background) {
    const ViewItemRecord* payload = it->second->GetPayload();
    // A view without a payload is passed on with the record's default values.
    ViewRecord record;
    if (payload) {
      record.orientation = payload->orientation;
      record.position = payload->position;
      record.fov = payload->fov;
    }
    result = HasPanoramaBackground() && Panorama().SetView(m_background, record, smooth);
  }
  int number = 0;
  CFrame frame;
  if (ReadWarpNumber(GetName(), number) && m_decor &&
      m_decor->FindFrame(WarpFrameName(number), frame)) {
    CFrame* root = CFrame::Root();
    Panorama().Camera().Frame().SetPosition(root, frame.GetPosition(root));
  } else {
    LogMessage("Erreur( CScene \\ SetView ):frame du warp introuvable !\n");
  }
  return result;
}

// Outside the panorama table, callers share one static frame. The pointer stays valid for the
// whole run, but a write through it would be seen by every later caller.
CFrame* CScene::GetCameraFrame() {
  if (m_table == SceneTable::Panorama) return &Panorama().Camera().Frame();
  static CFrame s_identity;
  return &s_identity;
}

// Scenes that cannot turn answer true, so code waiting for the end of a turn does not wait
// forever.
bool CScene::IsViewReached() {
  if (m_table != SceneTable::Panorama || !m_background) return true;
  return !Panorama().IsSmoothChanging(m_background);
}

void CScene::SetCamera(const CQuaternion& orientation, const C3DVector& position, float fov) {
  if (m_table != SceneTable::Panorama || !m_background) return;
  IPanorama& panorama = Panorama();
  CFrame* root = CFrame::Root();
  // Position and orientation go to the view frame, not straight to the camera; FollowViewFrame
  // then has to run last to make the panorama take them up.
  panorama.ViewFrame().SetOrientation(root, orientation);
  panorama.ViewFrame().SetPosition(root, position);
  panorama.Camera().SetFov(fov, -1, -1, 4, 3);
  panorama.FollowViewFrame();
}

void CScene::GetCameraPosition(C3DVector& position) {
  if (m_table != SceneTable::Panorama || !m_background) return;
  position = Panorama().Camera().Frame().GetPosition(CFrame::Root());
}

float CScene::GetFov() {
  if (m_table != SceneTable::Panorama || !m_background) return 0.0f;
  return Panorama().Camera().Fov();
}

void CScene::GetCameraOrientation(CQuaternion& orientation) {
  if (m_table != SceneTable::Panorama || !m_background) return;
  orientation = Panorama().Camera().Frame().GetOrientation(CFrame::Root());
}

// For a scene without a panorama or background, position and orientation keep the caller's values
// while fov becomes 0, so callers should initialize the first two.
void CScene::GetCamera(CQuaternion& orientation, C3DVector& position, float& fov) {
  GetCameraPosition(position);
  fov = GetFov();
  GetCameraOrientation(orientation);
}

// ---- lookups and sprites ----

CItem* CScene::FindItem(const char* name) {
  const std::string key = name ? name : "";
  for (CSpwItem* sprite : m_sprites)
    if (sprite->GetName() == key) return sprite;
  if (m_background && m_background->GetName() == key) return m_background;
  for (CItem* item : m_items)
    if (item->GetName() == key) return item;
  return nullptr;
}

CSpwItem* CScene::FindSprite(const char* name) const {
  const std::string key = name ? name : "";
  for (CSpwItem* sprite : m_sprites)
    if (sprite->GetName() == key) return sprite;
  return nullptr;
}

// Returns the first match in the current list order, which SortSprites changes. When several
// sprites share the same first part, the nearest at the last sort is the one found.
CSpwItem* CScene::FindSpriteByKey(const char* key, bool firstPart) const {
  const std::string wanted = key ? key : "";
  for (CSpwItem* sprite : m_sprites)
    if ((firstPart ? sprite->GetKeyFirstPart() : sprite->GetKey()) == wanted) return sprite;
  return nullptr;
}

const SpwAnimation* CScene::FindSpriteAnim(const char* key, const char* animation) {
  CSpwItem* sprite = FindSpriteByKey(key, false);
  return sprite ? sprite->FindAnim(animation) : nullptr;
}

// An unknown key gives the origin, which a caller cannot tell from a sprite standing there.
C3DVector CScene::GetSpritePosition(const char* key, bool firstPart) {
  CSpwItem* sprite = FindSpriteByKey(key, firstPart);
  if (!sprite) return C3DVector(0.0f, 0.0f, 0.0f);
  CFrame frame = sprite->GetFrame();
  return frame.GetPosition(CFrame::Root());
}

CFrame CScene::GetSpriteFrame(const char* key, bool firstPart) {
  CSpwItem* sprite = FindSpriteByKey(key, firstPart);
  return sprite ? sprite->GetFrame() : CFrame();
}

void CScene::SetSpriteFrame(const char* key, const CFrame& frame, bool firstPart) {
  if (CSpwItem* sprite = FindSpriteByKey(key, firstPart)) sprite->SetFrame(frame);
}

bool CScene::PlayAnimSprite(const char* sprite, const char* animation, int start) {
  CSpwItem* item = FindSprite(sprite);
  if (!item) {
    LogMessage("Erreur( CScene \\ PlayAnimSprite ):Erreur Animation introuvable (%s %s) !\n",
               sprite ? sprite : "", animation ? animation : "");
    return false;
  }
  item->PlayAnim(animation, start, true);
  return true;
}

bool CScene::PlayAnimSpriteNoTimeReset(const char* sprite, const char* animation, int start) {
  CSpwItem* item = FindSprite(sprite);
  if (!item) {
    LogMessage(
        "Erreur( CScene \\ PlayAnimSpriteNoTimeReset ):Erreur Animation introuvable (%s %s) !\n",
        sprite ? sprite : "", animation ? animation : "");
    return false;
  }
  item->PlayAnimNoTimeReset(animation, start, true);
  return true;
}

// Returns -1 for an unknown sprite, otherwise whatever StopAnim reports.
int CScene::StopAnimSprite(const char* sprite) {
  CSpwItem* item = FindSprite(sprite);
  if (!item) {
    LogMessage("Erreur( CScene \\ StopAnimSprite ):Erreur Animation introuvable !\n");
    return -1;
  }
  return item->StopAnim();
}

bool CScene::PauseAnimSprite(const char* sprite, bool pause) {
  CSpwItem* item = FindSprite(sprite);
  if (!item) {
    LogMessage("Erreur( CScene \\ PauseAnimSprite ):Erreur Animation introuvable !\n");
    return false;
  }
  item->SetPaused(pause);
  return true;
}

// ---- loader ----

bool CSceneLoader::Create(FileHandle file, std::string& name, CScene*& scene, CDecor* decor) {
  scene = nullptr;
  int32_t kind = 0;
  if (!LevelFile::Int32(file, kind)) {
    LogMessage("Erreur( CScene \\ Create ):Erreur type de scene !\n");
    return false;
  }
  std::unique_ptr<CScene> read(new (std::nothrow) CScene());
  if (!read) {
    LogMessage("Erreur( CScene \\ Create ):Erreur allocation objet scene impossible !\n");
    return false;
  }
  read->SetTable(kind == 2 ? SceneTable::Sprite : SceneTable::Panorama);
  read->SetKind(kind);
  std::string script;
  if (!LevelFile::String(file, name) || !LevelFile::String(file, script)) {
    LogMessage("Erreur( CScene \\ Create ):Erreur lecture nom de scene !\n");
    return false;
  }
  float volume = 0.0f;
  if (!LevelFile::Float(file, volume)) {
    LogMessage("Erreur( CScene \\ Create ):Erreur lecture volume d'ambiance !\n");
    return false;
  }
  // Written as a negated test so that NaN, for which every comparison is false, becomes 0 along
  // with negative volumes.
  if (!(volume >= 0.0f)) volume = 0.0f;
  if (!read->Create(decor, name.c_str(), script.c_str(), volume)) {
    LogMessage("Erreur( CScene \\ Create ):Erreur création scéne !\n");
    return false;
  }
  int32_t count = 0;
  if (!LevelFile::Count(file, count, kItemRecordMinBytes, "items")) return false;
  read->ReserveItems(static_cast<size_t>(count));  // bounded by the bytes left
  const CPayloadStore::Scope payloads(read->Payloads());
  DroppedItemRecord dropped;  // filled only for a record that is dropped
  for (int32_t i = 0; i < count; ++i) {
    // Called before each item so that the decor's sounds keep being served during a long load.
    if (decor) decor->UpdateSounds();
    // The argument is the number of records still to read, and it only counts when a new block is
    // needed. A slot not kept by AddItem is given out again on the next turn.
    ItemRecord* record = read->RecordSlot(static_cast<size_t>(count - i));
    bool resumable = false;
    if (!CItem::Create(file, record, &resumable, &dropped)) {
      LogMessage("Erreur( CSceneLoader \\ Create ):Erreur lecture item !\n");
      *record = ItemRecord();  // the slot serves the next record
      // A resumable failure allows reading to go on with the next record. Otherwise the place in
      // the file is lost and the whole scene is given up.
      if (!resumable) return false;
      read->AddDroppedItem(std::exchange(dropped, DroppedItemRecord()));
      continue;
    }
    if (!read->AddItem(record)) {
      LogMessage("Erreur( CScene \\ Create ):Erreur ajout item -> scene !\n");
      return false;
    }
  }
  // A scene of kind 1 has no ambience block in the file; trying to read one would consume the
  // bytes that follow the scene.
  if (kind != 1 && !read->GetAmbience().Read(file)) {
    LogMessage("Erreur( CScene \\ Create ):Erreur lecture ambiance de la scene %s !\n",
               name.c_str());
    return false;
  }
  scene = read.release();
  return true;
}

}  // namespace Vorngen
