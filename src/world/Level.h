// Level as the engine core uses it: loading, decor and scene selection, views, cameras, the
// panorama state and destruction. The world model fills in the rest.
#pragma once

#include <string>

namespace Vorngen {

class CDecor;

class CLevel {
 public:
  CLevel() = default;
  CLevel(std::string name, std::string fileName)
      : m_name(std::move(name)), m_fileName(std::move(fileName)) {}
  virtual ~CLevel() = default;
  CLevel(const CLevel&) = delete;
  CLevel& operator=(const CLevel&) = delete;

  // Reads a level file through the file manager; the caller owns the new level.
  static bool Load(const char* /*file*/, std::string& /*name*/, CLevel*& level) {
    level = nullptr;
    return false;
  }

  virtual bool SetCurDecor(const char* /*decor*/) { return false; }
  virtual bool SetCurScene(const char* /*scene*/) { return false; }
  virtual bool View(const char* /*view*/, bool /*smooth*/) { return false; }
  // Saves the panorama view of the current decor into script globals.
  virtual void SaveWarpState() {}
  virtual void SetCurCamera(const float /*orientation*/[4], const float /*position*/[3],
                            int /*mode*/) {}
  virtual void UnActiveCurDecor() {}
  virtual void DestroyDecors() {}
  // The current decor, or null when the level has none.
  virtual CDecor* GetCurDecor() { return nullptr; }

  const std::string& GetName() const { return m_name; }
  const std::string& GetFileName() const { return m_fileName; }

 protected:
  std::string m_name;
  std::string m_fileName;
};

}  // namespace Vorngen
