// Minimal data root and engine configuration for the engine core.
#include "authoring/CoreRootWriter.h"

#include <filesystem>
#include <fstream>

#include "authoring/DbFileWriter.h"
#include "authoring/InstallListWriter.h"
#include "authoring/SaveFileWriter.h"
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

bool WriteToolSamples(const std::string& folder, std::string* error) {
  const fs::path scenePath = fs::path(folder) / "scene.db";
  if (!MakeParent(scenePath, error)) return false;
  std::ofstream scene(scenePath, std::ios::binary | std::ios::trunc);
  scene << WriteDbFile(SampleDbScene());
  scene.close();
  if (!scene) return Fail(error, "cannot write " + scenePath.string());

  SaveFileContent save;
  save.description = "Le phare, au matin";
  save.date = "05/03/2024 14:07:09";
  save.thumbnail = true;
  save.thumbnailWidth = 280;
  save.thumbnailHeight = 208;
  for (int32_t y = 0; y < save.thumbnailHeight; ++y)  // a blue to orange gradient
    for (int32_t x = 0; x < save.thumbnailWidth; ++x)
      save.pixels.push_back(0xFF000000u | static_cast<uint32_t>(x * 255 / 279) << 16 |
                            static_cast<uint32_t>(y * 160 / 207) << 8 |
                            static_cast<uint32_t>(255 - x * 255 / 279));
  save.records = {
      SaveRecordContent::Number("Chapitre", 2), SaveRecordContent::String("Lieu", "Phare"),
      SaveRecordContent::Boolean("PorteOuverte", true), SaveRecordContent::Inventory("Cle")};
  const fs::path savePath = fs::path(folder) / "Save.001";
  if (!WriteSaveFile(savePath.string(), save))
    return Fail(error, "cannot write " + savePath.string());
  return true;
}

}  // namespace authoring
