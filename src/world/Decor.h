// Decor: the scenes of one place, one of them current, and what they share: the sound manager,
// the decor ambience, the sounds loaded for the current scene, the saved sprite states, and the
// frames and cameras of the decor's ".db" file.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>

#include "core/files/FileManager.h"
#include "render3d/Camera.h"
#include "render3d/Frame.h"
#include "world/SceneAmbience.h"
#include "world/SpwItem.h"

namespace Vorngen {

class DbScene;
class CLevel;
class CScene;
class CSoundManagerEx;

// Byte-wise order of the strings upper-cased through the 1252 table.
struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

// Makes the sound manager of an activated decor.
using SoundManagerFactory = CSoundManagerEx* (*)();

class CDecor {
 public:
  CDecor();
  // Destroys the scenes (deactivating the decor first).
  virtual ~CDecor();
  CDecor(const CDecor&) = delete;
  CDecor& operator=(const CDecor&) = delete;

  // Reads one decor record. On success the caller owns the decor; on failure it is null.
  static bool Create(FileHandle file, std::string& name, CDecor*& decor, CLevel* level);
  // Installs the factory of the decors' sound managers (null: the plain sound manager); returns
  // the one installed before.
  static SoundManagerFactory SetSoundManagerFactory(SoundManagerFactory factory);

  void Init(CLevel* level, const char* name);
  // Takes the scene; false, logged, leaving it with the caller, when the name is present.
  bool AddScene(const char* name, CScene* scene);
  // Deactivates the current scene (also when it is the named one) and activates the named one.
  virtual bool SetCurScene(const char* name);
  // A new sound manager, registered with the core.
  virtual void Activate();
  virtual void UnActivate();
  void DestroySoundManager();
  void DestroyScenes();
  // Updates the current scene while it is active, then the decor's sounds.
  virtual void Update(int32_t ms);
  virtual void UpdateSounds();

  // ---- forwarded to the current scene; logged without one ----
  virtual bool View(const char* view, bool smooth);
  virtual void SetCurCamera(const CQuaternion& orientation, const C3DVector& position, float fov);
  virtual void GetCurCamera(CQuaternion& orientation, C3DVector& position, float& fov);
  virtual bool ActiveCurScene();
  virtual bool UnActiveCurScene();
  // Logged when there is none.
  CScene* GetCurScenePtr();
  // The current scene or null, without a log.
  virtual CScene* PeekCurScene();
  bool HasCurScene() const { return m_hasCurScene && m_curScene != m_scenes.end(); }
  const char* GetCurSceneName() const;

  // Loads the frames and cameras of "db\" + 3D file name + ".db"; false, logged, when it cannot.
  bool LoadFrames();
  // The frame of that name (any letter case): true and a copy, or false and a default frame.
  bool FindFrame(const std::string& name, CFrame& frame) const;
  // The first camera of exactly that name; null when none.
  CCamera* FindCamera(const char* name);
  // The frame "warp%03d" of the current scene's name "Warp_%d"; a default frame otherwise.
  virtual CFrame GetCurSceneFrame();

  const std::string& GetName() const { return m_name; }
  CLevel* GetLevel() const { return m_level; }
  CSoundManagerEx* GetSoundManager() const { return m_soundManager.get(); }
  std::map<std::string, std::string>& LoadedSoundNames() { return m_loadedSoundNames; }
  std::map<std::string, SpriteState>& SpriteStates() { return m_spriteStates; }
  CSceneAmbience& GetAmbience() { return m_ambience; }
  bool IsAmbienceStarted() const { return m_ambienceStarted; }
  void SetAmbienceStarted(bool started) { m_ambienceStarted = started; }
  const std::string& Get3DFileName() const { return m_3dFileName; }
  const std::map<std::string, CFrame, CaseInsensitiveLess>& GetFrames() const { return m_frames; }
  const std::list<CCamera>& GetCameras() const { return m_cameras; }
  const std::map<std::string, std::unique_ptr<CScene>>& GetScenes() const { return m_scenes; }

 protected:
  std::map<std::string, std::string> m_loadedSoundNames;
  std::map<std::string, SpriteState> m_spriteStates;
  CLevel* m_level = nullptr;
  std::map<std::string, std::unique_ptr<CScene>> m_scenes;
  std::map<std::string, std::unique_ptr<CScene>>::iterator m_curScene = m_scenes.end();
  bool m_hasCurScene = false;
  std::unique_ptr<CSoundManagerEx> m_soundManager;
  std::string m_name;
  CSceneAmbience m_ambience;
  bool m_ambienceStarted = false;
  std::string m_3dFileName;
  std::map<std::string, CFrame, CaseInsensitiveLess> m_frames;
  std::list<CCamera> m_cameras;
};

// The number of a scene name "Warp_%d" (the pattern's rules: blanks and a sign may precede the
// digits, which may be followed by anything); false for any other name.
bool ReadWarpNumber(const std::string& sceneName, int& number);
// "warp%03d" of that number.
std::string WarpFrameName(int number);
// Reads "db\" + name + ".db" through the file manager; false when it cannot.
bool LoadDbScene(const std::string& name, DbScene& scene);

}  // namespace Vorngen
