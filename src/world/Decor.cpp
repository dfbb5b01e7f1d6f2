// Decor: scenes, activation with its sound manager, sounds and ambience, and the ".db" frames.
#include "world/Decor.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "core/Engine.h"
#include "host/CodePage.h"
#include "platform/DebugLog.h"
#include "render3d/DbScene.h"
#include "sound/SoundManagerEx.h"
#include "world/LevelFile.h"
#include "world/Scene.h"

namespace Vorngen {

namespace {
constexpr int kSceneRecordMinBytes = 20;  // kind, name, script, volume, item count
// 76 degrees in radians: 180 x 0.42222223 is 76, so the value is about 1.326.
constexpr float kDecorCameraFov = 3.1415927f * 0.42222223f;

// One slot for the whole process, not one per decor. A change affects only managers made by later
// Activate calls; decors already active keep theirs.
SoundManagerFactory g_soundManagerFactory = nullptr;

// The result may be null, from the factory or from the nothrow allocation, and Activate tests for
// it. Activate puts it in a unique_ptr, so a factory must return an object that can be deleted.
CSoundManagerEx* NewSoundManager() {
  return g_soundManagerFactory ? g_soundManagerFactory() : new (std::nothrow) CSoundManagerEx();
}
}  // namespace

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
  return host::CompareNoCase(a, b) < 0;
}

// The prefix is matched with its exact letter case. "Warp_12b" gives 12, while "warp_12" and
// "Warp_" alone give false and leave the number untouched.
bool ReadWarpNumber(const std::string& sceneName, int& number) {
  static const char kPrefix[] = "Warp_";
  if (sceneName.compare(0, sizeof kPrefix - 1, kPrefix) != 0) return false;
  const char* digits = sceneName.c_str() + sizeof kPrefix - 1;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(digits, &end, 10);
  // strtol leaves end at the start when it converted nothing, which tells a missing number from a
  // real 0.
  if (end == digits) return false;
  // Out of range the pattern has no defined value; the nearest int is taken.
  number = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int>(value);
  return true;
}

// Three digits are a minimum width: 7 gives "warp007" and 1234 gives "warp1234". The longest int
// takes 11 characters, so 32 bytes hold any result.
std::string WarpFrameName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "warp%03d", number);
  return name;
}

SoundManagerFactory CDecor::SetSoundManagerFactory(SoundManagerFactory factory) {
  SoundManagerFactory previous = g_soundManagerFactory;
  g_soundManagerFactory = factory;
  return previous;
}

CDecor::CDecor() = default;

// DestroyScenes calls the virtual UnActivate; from this destructor that is CDecor's own version,
// so an override in a derived class does not run here.
CDecor::~CDecor() { DestroyScenes(); }

// The record is read in file order: name, scene count, scenes, ambience, 3D file name. Until the
// release at the end the decor belongs to the unique_ptr, so an early return frees it with the
// scenes added so far.
bool CDecor::Create(FileHandle file, std::string& name, CDecor*& decor, CLevel* level) {
  decor = nullptr;
  std::unique_ptr<CDecor> read(new (std::nothrow) CDecor());
  if (!read) {
    LogMessage("Erreur( CDecor \\ Create ) : Erreur allocation objet decor impossible !\n");
    return false;
  }
  if (!LevelFile::String(file, name)) return false;
  // Set before the scenes are read, because each scene loader is handed this decor.
  read->Init(level, name.c_str());
  int32_t count = 0;
  if (!LevelFile::Count(file, count, kSceneRecordMinBytes, "scenes")) return false;
  for (int32_t i = 0; i < count; ++i) {
    std::string sceneName;
    CScene* scene = nullptr;
    if (!CSceneLoader::Create(file, sceneName, scene, read.get())) {
      LogMessage("Erreur( CDecor \\ Create ) : Erreur lecture scene !\n");
      return false;
    }
    if (!read->AddScene(sceneName.c_str(), scene)) {
      LogMessage("Erreur( CDecor \\ Create ) : Erreur ajout scene -> decor !\n");
      // AddScene refused the scene and so did not take it; it is still owned here.
      delete scene;
      return false;
    }
  }
  if (!read->m_ambience.Read(file) || !LevelFile::String(file, read->m_3dFileName)) {
    LogMessage("Erreur( CDecor \\ Create ) : Erreur lecture decor %s !\n", name.c_str());
    return false;
  }
  // The result is ignored on purpose of the flow: a decor whose ".db" cannot be loaded is still
  // created, with no frames and no cameras.
  read->LoadFrames();
  decor = read.release();
  return true;
}

void CDecor::Init(CLevel* level, const char* name) {
  m_level = level;
  m_name = name ? name : "";
}

bool CDecor::AddScene(const char* name, CScene* scene) {
  const std::string key = name ? name : "";
  // Tested before the pointer is wrapped in a unique_ptr: a wrapper built for a duplicate would
  // delete the scene, and the caller, who keeps it on false, would delete it again.
  if (m_scenes.count(key)) {
    LogMessage("Erreur( CDecor \\ AddScene ) : Erreur scene %s existant !", key.c_str());
    return false;
  }
  m_scenes.emplace(key, std::unique_ptr<CScene>(scene));
  return true;
}

// The name is looked up first, so an unknown one leaves the current scene current and active.
bool CDecor::SetCurScene(const char* name) {
  const std::string key = name ? name : "";
  auto it = m_scenes.find(key);
  if (it == m_scenes.end()) {
    LogMessage("Erreur( CDecor \\ SetCurScene ) : Erreur scene %s inexistant !", key.c_str());
    return false;
  }
  if (HasCurScene()) m_curScene->second->UnActivate();
  // The iterator and its flag change before Activate runs, so the decor already reports the new
  // scene during its activation.
  m_curScene = it;
  m_hasCurScene = true;
  it->second->Activate();
  return true;
}

void CDecor::Activate() {
  // An earlier manager is unregistered and freed first, so activating twice never leaves two
  // registered.
  DestroySoundManager();
  m_soundManager.reset(NewSoundManager());
  if (!m_soundManager) {
    LogMessage("Erreur( CDecor \\ Activate ) : Erreur allocation gestinaire de son !\n");
    return;
  }
  // The core is given a plain pointer while the decor keeps ownership, hence the unregistering in
  // DestroySoundManager before the object goes.
  if (IEngine* core = PeekEngine()) core->RegisterSoundManager(m_soundManager.get());
  m_ambienceStarted = false;
}

// The order matters: the scene, the ambience and the loaded sounds are shut down while the manager
// still exists, and the manager goes last. The current scene stays selected, and the list of
// loaded names is not emptied here.
void CDecor::UnActivate() {
  if (HasCurScene()) m_curScene->second->UnActivate();
  if (m_ambienceStarted) {
    m_ambience.Stop(m_soundManager.get());
    m_ambienceStarted = false;
  }
  if (m_soundManager)
    for (const auto& [sound, same] : m_loadedSoundNames)
      m_soundManager->DestroySound(sound.c_str());
  DestroySoundManager();
}

void CDecor::DestroySoundManager() {
  if (!m_soundManager) return;
  if (IEngine* core = PeekEngine()) core->UnRegisterSoundManager(m_soundManager.get());
  m_soundManager.reset();
}

// UnActivate needs the current scene, so it runs before the map is cleared. Clearing invalidates
// the iterator, which is then set back to end.
void CDecor::DestroyScenes() {
  UnActivate();
  m_scenes.clear();
  m_curScene = m_scenes.end();
  m_hasCurScene = false;
}

// Without a current scene the sounds are not updated either; with an inactive one they still are.
void CDecor::Update(int32_t ms) {
  if (!HasCurScene()) {
    LogMessage("Erreur( CDecor \\ Update ) : Erreur iterateur de scene invalide !\n");
    return;
  }
  CScene* scene = m_curScene->second.get();
  if (scene->IsActive()) scene->Update(ms);
  UpdateSounds();
}

void CDecor::UpdateSounds() {
  if (!m_soundManager) return;
  IEngine* core = PeekEngine();
  if (!core) return;
  // The sounds run on the core's frame time, not on the milliseconds passed to Update.
  const int32_t now = core->UpdateFrameTime();
  m_soundManager->Update(now);
  m_ambience.Update(m_soundManager.get(), now);
}

bool CDecor::View(const char* view, bool smooth) {
  if (!HasCurScene()) {
    LogMessage("Erreur( CDecor \\ CDecor ) : Erreur iterateur de scene invalide !\n");
    return false;
  }
  return m_curScene->second->View(view, smooth);
}

void CDecor::SetCurCamera(const CQuaternion& orientation, const C3DVector& position, float fov) {
  if (!HasCurScene()) {
    LogMessage("Erreur( CDecor \\ SetCurCamera ) : Erreur iterateur de scene invalide !\n");
    return;
  }
  m_curScene->second->SetCamera(orientation, position, fov);
}

// Without a current scene the three outputs keep the values the caller put in them.
void CDecor::GetCurCamera(CQuaternion& orientation, C3DVector& position, float& fov) {
  if (!HasCurScene()) {
    LogMessage("Erreur( CDecor \\ GetCurSceneName ) : Erreur iterateur de scene invalide !\n");
    return;
  }
  m_curScene->second->GetCamera(orientation, position, fov);
}

bool CDecor::ActiveCurScene() {
  if (!HasCurScene()) {
    LogMessage("Erreur( CDecor \\ ActiveCurScene ) : Erreur iterateur de scene invalide !\n");
    return false;
  }
  m_curScene->second->Activate();
  return true;
}

bool CDecor::UnActiveCurScene() {
  if (!HasCurScene()) {
    LogMessage("Erreur( CDecor \\ UnActiveCurScene ) : Erreur iterateur de scene invalide !\n");
    return false;
  }
  m_curScene->second->UnActivate();
  return true;
}

CScene* CDecor::GetCurScenePtr() {
  CScene* scene = PeekCurScene();
  if (!scene)
    LogMessage("Erreur( CDecor \\ GetCurScenePtr ) : Erreur iterateur de scene invalide !\n");
  return scene;
}

CScene* CDecor::PeekCurScene() { return HasCurScene() ? m_curScene->second.get() : nullptr; }

// The text is the map's own key: it stays valid until the scenes are destroyed.
const char* CDecor::GetCurSceneName() const {
  return HasCurScene() ? m_curScene->first.c_str() : nullptr;
}

bool LoadDbScene(const std::string& name, DbScene& scene) {
  IEngine* core = PeekEngine();
  const std::string file = "db\\" + name + ".db";
  std::istream* in =
      core ? core->GetFileManager().OpenStream(file.c_str(), std::ios::in | std::ios::binary)
           : nullptr;
  if (!in) return false;
  bool loaded = true;
  // The exception is caught here so that the stream is closed on both paths. After a failure the
  // scene may be partly filled, and LoadFrames uses none of it.
  try {
    scene.Load(*in);
  } catch (const std::exception&) {
    loaded = false;
  }
  core->GetFileManager().CloseStream(in);
  return loaded;
}

// Both lists are emptied first, so a failed load leaves none of the former entries. Node names
// that differ only in letter case share one frame, the last one read.
bool CDecor::LoadFrames() {
  m_frames.clear();
  m_cameras.clear();
  IEngine* core = PeekEngine();
  DbScene scene;
  if (!LoadDbScene(m_3dFileName, scene)) {
    LogMessage("Erreur( CDecor \\ LoadFrames ) : probleme de chargement de db !\n");
    return false;
  }
  // The scene keeps its nodes and cameras in name order.
  for (const auto& [name, node] : scene.nodes)
    m_frames.insert_or_assign(name,
                              CFrame(CFrame::Root(), node.position, node.orientation, node.scale));
  // The core needs no test here: LoadDbScene succeeds only when there is one.
  const int w = core->GetGameWidth();
  const int h = core->GetGameHeight();
  for (const auto& [name, description] : scene.cameras) {
    CCamera camera;
    camera.SetCenter(C2DVector(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f));
    // The corners are the first and last pixels: a 640 x 480 game gives 0, 0, 639, 479, with the
    // centre at 320, 240.
    camera.SetViewport(CIntRect(0, 0, w - 1, h - 1));
    camera.SetFov(kDecorCameraFov, w, h, w, h);
    CCamera::SetFromDescription(description, camera);
    // Set after the description is applied, so each camera ends with these two planes.
    camera.SetNear(50.0f);
    camera.SetFar(50000.0f);
    m_cameras.push_back(camera);
  }
  return true;
}

bool CDecor::FindFrame(const std::string& name, CFrame& frame) const {
  auto it = m_frames.find(name);
  if (it == m_frames.end()) {
    frame = CFrame();
    return false;
  }
  frame = it->second;
  return true;
}

// Compared with exact letter case, unlike FindFrame. The pointer leads into the list and holds
// until LoadFrames next clears it.
CCamera* CDecor::FindCamera(const char* name) {
  const std::string key = name ? name : "";
  for (CCamera& camera : m_cameras)
    if (camera.Name() == key) return &camera;
  return nullptr;
}

// For the scene "Warp_12" the number is 12 and the frame sought is "warp012".
CFrame CDecor::GetCurSceneFrame() {
  CFrame frame;
  int number = 0;
  if (HasCurScene() && ReadWarpNumber(m_curScene->first, number))
    FindFrame(WarpFrameName(number), frame);
  return frame;
}

}  // namespace Vorngen
