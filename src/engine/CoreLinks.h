// What the engine core gives the managers it owns: texts and scripts to the database, script
// globals, the inventory, folders and the game size to the save manager, the screen settings
// to the fill and the transitions, and game files to the input recorder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
  bool GetGlobalFloat(const char* name, float& value) override;
  bool GetGlobalString(const char* name, std::string& value) override;
  bool GetGlobalBool(const char* name, bool& value) override;
  bool SetGlobalFloat(const char* name, float value) override;
  bool SetGlobalString(const char* name, const char* value) override;
  bool SetGlobalBool(const char* name, bool value) override;
  // Through the script manager's state.
  std::unique_ptr<CLoadUndo> KeepGlobals(const char* name) override;
  const char* EnumObjectNames(bool first) override;
  bool HasInventoryItem(const char* name) override;
  // The main interface takes the whole list of global objects at once, or keeps its own.
  bool ReplaceInventory(const std::vector<std::string>& names) override;
  // The main interface's objects; put back while that interface is still the main one, without
  // the global objects that have gone since.
  std::unique_ptr<CLoadUndo> KeepInventory() override;
  bool SaveGlobalArray(CSaveOutput& file, const char* name) override;
  // Runs the scripts' LoadGlobalArray on the block.
  bool LoadGlobalArray(const std::vector<uint8_t>& block) override;
  std::string DataRoot() override;
  std::string InstallPath() override;

 private:
  CCore& m_core;
};

// Installs the core's screen-settings source, the recorder's sequence-file reader and the
// script functions' script manager.
void InstallCoreLinks();

}  // namespace Vorngen
