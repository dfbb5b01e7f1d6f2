// Level: its decors and the level file reader.
#include "world/Level.h"

#include "core/Engine.h"
#include "platform/DebugLog.h"
#include "script/ScriptFunction.h"
#include "world/Decor.h"
#include "world/LevelFile.h"
#include "world/Scene.h"

namespace Vorngen {

namespace {
// Keeps a level's decors by name, with at most one of them current. Load builds a level from its
// file and hands it over only once the whole read has succeeded. SetCurDecor then picks the
// current decor as an iterator into the map, and the scene, view and camera calls reach it through
// GetCurDecorPtr. Without a current decor they return false or null, or do nothing.
constexpr int kDecorRecordMinBytes = 16;  // name, scene count, ambience count, 3D file name
}  // namespace

CLevel::CLevel() = default;

CLevel::CLevel(const char* name, const char* fileName) { Create(name, fileName); }

CLevel::~CLevel() { DestroyDecors(); }

bool CLevel::Load(const char* file, std::string& name, CLevel*& level) {
  level = nullptr;
  // Owns the level while it is half built, so a failed return destroys it with the decors added so
  // far.
  auto read = std::make_unique<CLevel>();
  CFileManager& files = LevelFile::Files();
  FileHandle handle = 0;
  if (!files.Open(handle, file, "rb")) return false;
  bool ok = false;
  {
    // The inner block ends the image before Close, since its destructor still seeks the handle.
    const LevelFileImage image(handle);
    // The caller's name keeps what is read here even when a later record fails.
    ok = LevelFile::String(handle, name);
    if (ok) read->Create(name.c_str(), file);
    int32_t count = 0;
    // With 100 bytes left, a count of 6 passes (96 bytes) and 7 (112) is refused before any decor
    // is read.
    ok = ok && LevelFile::Count(handle, count, kDecorRecordMinBytes, "decors");
    for (int32_t i = 0; ok && i < count; ++i) {
      std::string decorName;
      CDecor* decor = nullptr;
      ok = CDecor::Create(handle, decorName, decor, read.get());
      // A duplicate decor name fails the whole load.
      if (ok && !read->AddDecor(decorName.c_str(), decor)) {
        delete decor;
        ok = false;
      }
    }
  }
  files.Close(handle);
  if (!ok) {
    LogMessage("Erreur( CLevel \\ Load ) : Erreur lecture fichier level %s !\n", file);
    return false;
  }
  level = read.release();
  return true;
}

bool CLevel::Create(const char* name, const char* fileName) {
  m_name = name ? name : "";
  m_fileName = fileName ? fileName : "";
  return true;
}

bool CLevel::AddDecor(const char* name, CDecor* decor) {
  const std::string key = name ? name : "";
  // Tested before the unique_ptr exists, which would otherwise delete a refused decor that the
  // caller still owns.
  if (m_decors.count(key)) return false;
  m_decors.emplace(key, std::unique_ptr<CDecor>(decor));
  return true;
}

bool CLevel::SetCurDecor(const char* name) {
  auto it = m_decors.find(name ? name : "");
  // An unknown name leaves the current decor active.
  if (it == m_decors.end()) return false;
  if (m_hasCurDecor && it == m_curDecor) return true;
  if (m_hasCurDecor && m_curDecor != m_decors.end()) m_curDecor->second->UnActivate();
  // Set before Activate, so GetCurDecorPtr already gives the new decor while it runs.
  m_curDecor = it;
  m_hasCurDecor = true;
  it->second->Activate();
  return true;
}

bool CLevel::UnActiveCurDecor() {
  if (CDecor* decor = GetCurDecorPtr()) {
    decor->UnActivate();
    m_curDecor = m_decors.end();
    m_hasCurDecor = false;
  }
  return true;
}

void CLevel::DestroyDecors() {
  m_decors.clear();  // each decor deactivates itself as it goes
  // The clear invalidated an iterator to a decor, so it must not be kept.
  m_curDecor = m_decors.end();
  m_hasCurDecor = false;
}

bool CLevel::SetCurScene(const char* name) {
  CDecor* decor = GetCurDecorPtr();
  return decor && decor->SetCurScene(name);
}

bool CLevel::View(const char* view, bool smooth) {
  CDecor* decor = GetCurDecorPtr();
  return decor && decor->View(view, smooth);
}

void CLevel::SetCurCamera(const CQuaternion& orientation, const C3DVector& position, float fov) {
  if (CDecor* decor = GetCurDecorPtr()) decor->SetCurCamera(orientation, position, fov);
}

bool CLevel::ActiveCurScene() {
  CDecor* decor = GetCurDecorPtr();
  return decor && decor->ActiveCurScene();
}

bool CLevel::UnActiveCurScene() {
  CDecor* decor = GetCurDecorPtr();
  return decor && decor->UnActiveCurScene();
}

void CLevel::SaveWarpState() {
  if (GetCurDecorPtr()) CScriptFunction::SaveWarpState();
}

const char* CLevel::GetCurDecorName() const {
  // Points into the map's key, so it lasts only as long as that entry.
  return m_hasCurDecor && m_curDecor != m_decors.end() ? m_curDecor->first.c_str() : nullptr;
}

const char* CLevel::GetCurSceneName() const {
  if (!m_hasCurDecor || m_curDecor == m_decors.end()) return nullptr;
  return m_curDecor->second->GetCurSceneName();
}

CDecor* CLevel::GetCurDecorPtr() {
  return m_hasCurDecor && m_curDecor != m_decors.end() ? m_curDecor->second.get() : nullptr;
}

CScene* CLevel::GetCurScenePtr() {
  CDecor* decor = GetCurDecorPtr();
  return decor ? decor->PeekCurScene() : nullptr;
}

}  // namespace Vorngen
