// The sample game's data root as the descriptions of the demo folder give it: the install list,
// and for each file of the root the recipe that makes it (root.lua names the other description
// files).
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "authoring/DemoDescription.h"
#include "authoring/SpriteWriter.h"

namespace authoring {

struct DemoFile {
  std::string name;                    // in the root's common folders ("Spr\\lampe.spr")
  std::vector<std::string> languages;  // written in these languages' folders instead
  std::vector<std::string> qualities;  // written in these quality folders instead
  bool patch = false;                  // a file of the patch archive
  std::string kind;
  const DescValue* recipe = nullptr;  // the entry of the description's `files`
  std::string description;            // the description file, as errors name it
  std::string where;                  // the entry's place in it

  // Neither a variant of a language or quality nor a file of the patch.
  bool IsCommon() const { return languages.empty() && qualities.empty() && !patch; }
};

struct DemoPlan {
  DemoPlan() = default;
  DemoPlan(const DemoPlan&) = delete;  // the files point into the descriptions
  DemoPlan& operator=(const DemoPlan&) = delete;

  std::string folder;
  // The screen the pictures and screen sprites are drawn for: the descriptions give them for
  // 640 x 480, and the recipes scale their sizes and positions to this screen.
  int screenWidth = 640, screenHeight = 480;
  int version[3] = {};
  std::vector<std::string> install;  // the install list, in order
  std::vector<std::string> movie;    // listed after it with the movie
  std::vector<DemoFile> files;
  std::deque<DescValue> descriptions;  // what the files' recipes point into
};

// Reads root.lua of the demo folder and every description it names into an empty plan; fails
// with the file and field of the first error: a file of the install list that no description
// makes, one made that is not listed, one made twice (names compared in any letter case, as the
// file manager compares them), a patch file that replaces no listed file, a recipe of unknown
// kind.
bool LoadDemoPlan(const std::string& demoFolder, DemoPlan& plan, std::string* error);

// The file of the common folders of that name (not a variant nor the patch's), or null.
const DemoFile* FindDemoFile(const DemoPlan& plan, const std::string& name);

// Makes the file's bytes by its recipe; fails naming the description and the field that is
// wrong, or the source file of the demo folder that is missing.
bool BuildDemoFile(const DemoPlan& plan, const DemoFile& file, std::string& bytes,
                   std::string* error);

// Builds each named file of the common folders and writes it below root ("CMN\CMN\..."), then,
// when asked, each variant of those names in its folders ("LOC\UK\CMN\...", "CMN\HIG\...") and
// each file of the patch over the common one it replaces; folders created. A name made by
// variants alone is passed over.
bool WriteDemoFiles(const DemoPlan& plan, const std::string& root,
                    const std::vector<std::string>& names, bool variants, std::string* error);

// The folders of a variant below the root, as the file manager looks for them: "LOC\UK\CMN",
// "CMN\HIG", "LOC\UK\HIG"; the archive that holds it: "loc_UK_cmn.bf", "cmn_hig.bf"...
// language and quality are folder names of the file manager's tables ("UK", "HIG"), empty for
// the common one.
std::string VariantFolder(const std::string& language, const std::string& quality);
std::string VariantArchive(const std::string& language, const std::string& quality);
// Each (language, quality) pair the file is written for: one pair of empties for a common file.
std::vector<std::pair<std::string, std::string>> DemoVariants(const DemoFile& file);

// The frames of an "spr" recipe.
bool BuildDemoSpriteFrames(const DemoPlan& plan, const DemoFile& file,
                           std::vector<SprFrameFixture>& frames, std::string* error);

// The single frame of a "cursor" recipe.
bool BuildDemoCursorFrame(const DemoPlan& plan, const DemoFile& file, SprFrameFixture& frame,
                          std::string* error);

}  // namespace authoring
