// What the engine core gives the managers it owns: texts and scripts to the database, script
// globals, the inventory, folders and the game size to the save manager, the screen settings
// to the fill and the transitions, and game files to the input recorder.
#pragma once

#include <functional>
#include <string>

#include "core/DataBase.h"
#include "core/save/SaveManager.h"

namespace Vorngen {

class CCore;

class CCoreDataBaseServices : public CDataBaseServices {
 public:
  explicit CCoreDataBaseServices(CCore& core) : m_core(core) {}
  const char* GetString(int id) override;
  int NewScriptHandle() override;
  bool CreateScript(int handle, const char* file) override;
  void InitializeScript(int handle) override;
  bool DestroyScript(int handle) override;

 private:
  CCore& m_core;
};

class CCoreSaveServices : public CSaveServices {
 public:
  explicit CCoreSaveServices(CCore& core) : m_core(core) {}
  float GetGlobalFloat(const char* name) override;
  std::string GetGlobalString(const char* name) override;
  bool GetGlobalBool(const char* name) override;
  bool SetGlobalFloat(const char* name, float value) override;
  bool SetGlobalString(const char* name, const char* value) override;
  bool SetGlobalBool(const char* name, bool value) override;
  const char* EnumObjectNames(bool first) override;
  void ClearObjects() override;
  bool HasInventoryItem(const char* name) override;
  int AddInventoryItem(const char* name) override;
  bool SaveGlobalArray(CSaveOutput& file, const char* name) override;
  // The scripts read their block straight away; what is left to apply afterwards is nothing.
  bool ReadGlobalArray(CSaveInput& file, std::function<bool()>& apply) override;
  std::string DataRoot() override;
  std::string InstallPath() override;

 private:
  CCore& m_core;
};

// Installs the core's screen-settings source and the recorder's sequence-file reader.
void InstallCoreLinks();

}  // namespace Vorngen
