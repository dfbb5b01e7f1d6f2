// Level: the decors read from one level file, one of them current; and the level file reader.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "render3d/3DVector.h"
#include "render3d/Quaternion.h"

namespace Vorngen {

class CDecor;
class CScene;

class CLevel {
 public:
  CLevel();
  CLevel(const char* name, const char* fileName);
  // Destroys the decors.
  virtual ~CLevel();
  CLevel(const CLevel&) = delete;
  CLevel& operator=(const CLevel&) = delete;

  // Reads a level file through the file manager. On success the caller owns the new level; on
  // failure the level is null and nothing was kept.
  static bool Load(const char* file, std::string& name, CLevel*& level);

  bool Create(const char* name, const char* fileName);
  // Takes the decor; false, leaving it with the caller, when the name is present.
  bool AddDecor(const char* name, CDecor* decor);
  // Deactivates the current decor and activates the named one; true with no change when it is
  // the current one already.
  virtual bool SetCurDecor(const char* name);
  virtual bool UnActiveCurDecor();
  virtual void DestroyDecors();

  // ---- forwarded to the current decor; false or nothing without one ----
  virtual bool SetCurScene(const char* name);
  virtual bool View(const char* view, bool smooth);
  virtual void SetCurCamera(const CQuaternion& orientation, const C3DVector& position, float fov);
  virtual bool ActiveCurScene();
  virtual bool UnActiveCurScene();
  // Hands the panorama state over to the script globals.
  virtual void SaveWarpState();

  const std::string& GetName() const { return m_name; }
  const std::string& GetFileName() const { return m_fileName; }
  const char* GetCurDecorName() const;
  const char* GetCurSceneName() const;
  virtual CDecor* GetCurDecorPtr();
  CScene* GetCurScenePtr();
  const std::map<std::string, std::unique_ptr<CDecor>>& GetDecors() const { return m_decors; }

 protected:
  std::map<std::string, std::unique_ptr<CDecor>> m_decors;
  std::map<std::string, std::unique_ptr<CDecor>>::iterator m_curDecor = m_decors.end();
  bool m_hasCurDecor = false;
  std::string m_fileName;
  std::string m_name;
};

}  // namespace Vorngen
