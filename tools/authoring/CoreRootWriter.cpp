// Minimal data root and engine configuration for the engine core.
#include "authoring/CoreRootWriter.h"

#include <filesystem>
#include <fstream>

#include "authoring/InstallListWriter.h"
#include "authoring/StringFileWriter.h"

namespace authoring {

namespace {
namespace fs = std::filesystem;

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

bool MakeParent(const fs::path& file, std::string* error) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  return !ec || Fail(error, "cannot create " + file.parent_path().string());
}
}  // namespace

bool WriteCoreDataRoot(const std::string& root, std::string* error) {
  const fs::path base(root);
  CInstallListWriter list;
  list.SetGameVersion(1, 0, 0);
  list.AddFile(kMainStringFile, 255, false);
  list.AddFile(kMainScriptFile, 255, false);
  const fs::path listPath = base / "CMN" / "CMN" / "INS" / "Install.ins";
  if (!MakeParent(listPath, error)) return false;
  if (!list.Write(listPath.string())) return Fail(error, "cannot write " + listPath.string());

  const fs::path stringsPath = base / "CMN" / "CMN" / "Txt" / "QZ8.bin";
  if (!MakeParent(stringsPath, error)) return false;
  const fs::path scriptPath = base / "CMN" / "CMN" / "Scp" / "Global.scp";
  if (!MakeParent(scriptPath, error)) return false;
  std::ofstream script(scriptPath, std::ios::binary | std::ios::trunc);
  script << "-- The game's main script: the table every script file defines.\nGlobal = {}\n";
  if (!script) return Fail(error, "cannot write " + scriptPath.string());
  script.close();

  CStringFileWriter strings;
  strings.Add(1, "Ombra");
  strings.Add(2, "Inserez le disque %d", "");
  if (!strings.Write(stringsPath.string(), error)) return false;
  return true;
}

bool WriteEngineConfig(const std::string& exeFolder, const std::string& installPath,
                       const std::map<std::string, std::string>& options, std::string* error) {
  const fs::path path = fs::path(exeFolder) / "config.ini";
  if (!MakeParent(path, error)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "[INSTALL]\nPATH=" << installPath << "\n[OPTION]\n";
  for (const auto& [key, value] : options) out << key << "=" << value << "\n";
  if (!out) return Fail(error, "cannot write " + path.string());
  return true;
}

}  // namespace authoring
