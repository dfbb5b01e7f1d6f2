// Minimal data root and engine configuration for the engine core.
#include "authoring/CoreRootWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "authoring/BigFileWriter.h"
#include "authoring/DbFileWriter.h"
#include "authoring/DemoRecipes.h"
#include "authoring/InstallListWriter.h"
#include "authoring/SaveFileWriter.h"
#include "authoring/WorldScene.h"
#include "core/files/FileManager.h"

namespace authoring {

namespace {
namespace fs = std::filesystem;

// Writes the demo's data root, an engine configuration and sample files for the tools. A root
// starts from a plan loaded from the demo folder: the shipped layout builds its files into
// in-memory archives keyed by name and then writes those out, while the loose one passes the
// install names to the plan's own file writer. Either way the install list is filled along the way
// and saved last. Failures come back as false with a reason in an optional string, and nothing
// here removes files written before the failure.
bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

// Tests the error code and not the result of create_directories, which is also false when the
// folder already exists.
bool MakeParent(const fs::path& file, std::string* error) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  return !ec || Fail(error, "cannot create " + file.parent_path().string());
}

}  // namespace

std::string DemoSourceFolder() { return AUTHORING_DEMO_FOLDER; }

// Loads the plan again on each call. A failure is not reported: its reason stays in the local
// string and the caller gets an empty frame.
SprFrameFixture DemoCursorFrame(int slot, const std::string& demoFolder) {
  DemoPlan plan;
  std::string error;
  if (!LoadDemoPlan(demoFolder, plan, &error)) return {};
  for (const DemoCursor& cursor : kDemoCursors) {
    const DemoFile* file = cursor.slot == slot ? FindDemoFile(plan, cursor.file) : nullptr;
    // Made afresh on each pass, so a build that failed halfway cannot leave pixels in a later
    // result.
    SprFrameFixture frame;
    if (file && BuildDemoCursorFrame(plan, *file, frame, &error)) return frame;
  }
  return {};
}

namespace {

bool WriteBytes(const fs::path& path, const std::string& bytes, std::string* error) {
  if (!MakeParent(path, error)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing flushes the buffer, so a disk that fills up at the last moment still shows in the
  // stream state tested next.
  out.close();
  return out || Fail(error, "cannot write " + path.string());
}

// The archives of the first disc, copied under the root, hold every file of the install list:
// the common ones in the common archive, each variant in the archive of its language and quality;
// the patch archive is written in the folder of each language of the file manager's table, and
// the install list takes its files from it.
bool WriteShippedRoot(const DemoPlan& plan, const std::string& root, CInstallListWriter& list,
                      std::string* error) {
  // Keyed by archive name, so files of the same language and quality meet in one writer, which
  // operator[] creates on first use.
  std::map<std::string, CBigFileWriter> archives;
  CBigFileWriter patch;
  const std::string common = VariantArchive("", "");
  archives[common];  // the main archive, also when every file is a variant
  for (const DemoFile& file : plan.files) {
    if (std::find(plan.movie.begin(), plan.movie.end(), file.name) != plan.movie.end())
      continue;  // the movie's, loose: the player reads its files by their paths
    std::string bytes;
    if (!BuildDemoFile(plan, file, bytes, error)) return false;
    for (const auto& [language, quality] : DemoVariants(file)) {
      // The patch flag wins over the variant. There is one patch writer for all languages, so a
      // patched file with two variants would be added twice under one name and refused.
      CBigFileWriter& archive = file.patch ? patch : archives[VariantArchive(language, quality)];
      // Kept apart from the caller's error so that the description and the place in it can be put
      // before the reason.
      std::string why;
      if (!archive.AddFile(file.name, bytes, Compression::Auto, &why))
        return Fail(error, file.description + ": " + file.where + ": " + why);
    }
  }
  auto write = [error](const CBigFileWriter& archive, const fs::path& path) {
    // Empty bytes mean that Build failed and has already given its reason, so the file is not
    // touched and that reason is kept.
    const std::string bytes = archive.Build(error);
    return !bytes.empty() && WriteBytes(path, bytes, error);
  };
  for (const auto& [name, archive] : archives) {
    list.AddBigFile(name, 0, true);
    if (!write(archive, fs::path(root) / kDemoArchiveFolder / name)) return false;
  }
  for (const std::string& name : plan.install) list.AddFile(name, 0, true);
  for (const DemoFile& file : plan.files)
    if (file.patch) list.AddFile(file.name, Vorngen::kLocationPatch, true);
  // The install list takes the patched files from the patch of the language the engine runs in,
  // whichever it is.
  if (patch.FileCount() > 0)
    for (int language = 0; std::string(Vorngen::LanguageFolderName(language)) != "CMN\\";
         ++language) {
      // The table's "CMN\" entry ends the loop, so the common folder gets no patch archive. The
      // backslash is dropped because fs::path treats it as part of the name on hosts where it is
      // no separator: "UK\" becomes "UK".
      std::string folder = Vorngen::LanguageFolderName(language);
      folder.pop_back();  // its backslash
      if (!write(patch, fs::path(root) / "LOC" / folder / kDemoPatchArchive)) return false;
    }
  return true;
}

}  // namespace

bool WriteCoreDataRoot(const std::string& root, std::string* error, const std::string& demoFolder,
                       DemoRootLayout layout, DemoScreen screen) {
  // Checked before the plan is loaded or a folder is made, so a refused size leaves the disk as it
  // was.
  const bool known = (screen.width == 640 && screen.height == 480) ||
                     (screen.width == 800 && screen.height == 600) ||
                     (screen.width == 1024 && screen.height == 768) ||
                     (screen.width == 1280 && screen.height == 1024);
  if (!known)
    return Fail(error, "no art for a screen of " + std::to_string(screen.width) + " x " +
                           std::to_string(screen.height) +
                           " (640 x 480, 800 x 600, 1024 x 768, 1280 x 1024)");
  DemoPlan plan;
  if (!LoadDemoPlan(demoFolder, plan, error)) return false;
  // Set after the load and before any file is built: the builders are handed the plan alone and
  // learn the screen size from it.
  plan.screenWidth = screen.width;
  plan.screenHeight = screen.height;
  CInstallListWriter list;
  list.SetGameVersion(plan.version[0], plan.version[1], plan.version[2]);
  const fs::path listPath = fs::path(root) / "CMN" / "CMN" / "INS" / "Install.ins";
  if (layout == DemoRootLayout::Shipped) {
    if (!WriteShippedRoot(plan, root, list, error)) return false;
  } else {
    for (const std::string& file : plan.install)
      list.AddFile(file, Vorngen::kLocationHardDisk, false);
    if (!WriteDemoFiles(plan, root, plan.install, true, error)) return false;
  }
  // The list is complete only now, and a run that failed earlier has not written a new one.
  if (!MakeParent(listPath, error)) return false;
  return list.Write(listPath.string()) || Fail(error, "cannot write " + listPath.string());
}

DemoScreen DemoScreenOfResolution(const std::string& value) {
  // atoi gives 0 for empty or non-numeric text, which lands in the default case, and ignores what
  // follows the digits: "2x" selects 1024 x 768.
  switch (std::atoi(value.c_str())) {
    case 1: return {800, 600};
    case 2: return {1024, 768};
    case 3: return {1280, 1024};
    default: return {640, 480};
  }
}

bool WriteEngineConfig(const std::string& exeFolder, const std::string& installPath,
                       const std::map<std::string, std::string>& options, std::string* error) {
  const fs::path path = fs::path(exeFolder) / "config.ini";
  if (!MakeParent(path, error)) return false;
  // Binary mode keeps each line end a single "\n" on Windows too.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "[INSTALL]\nPATH=" << installPath << "\n[OPTION]\n";
  // Options come out in key order, that of the map, and are written as they are: a line break in a
  // value would start a new line of the file.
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

  // The 3D world's scene, for render_db.
  for (const auto& [name, bytes] :
       {std::pair<const char*, std::string>{"db/world.db", WriteDbFile(WorldReferenceScene())},
        {"tga/world.tga", WorldReferenceTexture()}}) {
    // The names carry a subfolder, "db" or "tga", so the parent is made for each file and not once
    // for the folder.
    const fs::path path = fs::path(folder) / name;
    if (!MakeParent(path, error)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) return Fail(error, "cannot write " + path.string());
  }

  SaveFileContent save;
  save.description = "Le phare, au matin";
  save.date = "05/03/2024 14:07:09";
  save.thumbnail = true;
  save.thumbnailWidth = 280;
  save.thumbnailHeight = 208;
  // Pixels are pushed row by row from y = 0, with 0xFF in the top byte. The divisors 279 and 207
  // are the width and height less one and must change with them: x = 0 gives red 0 and blue 255, x
  // = 279 the reverse, and x = 139 gives 127 and 128, while green climbs from 0 to 160 down the
  // picture.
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
