// The demo's movie and its subtitles, made as the demo folder's description gives them.
#include "authoring/DemoMovieWriter.h"

#include <filesystem>
#include <fstream>

#include "authoring/DemoRecipes.h"

namespace authoring {

bool WriteDemoMovie(const std::string& root, std::string* error, const std::string& demoFolder) {
  DemoPlan plan;
  if (!LoadDemoPlan(demoFolder, plan, error) ||
      !WriteDemoFiles(plan, root, plan.movie, true, error))
    return false;
  const std::filesystem::path list =
      std::filesystem::path(root) / "CMN" / "CMN" / "INS" / "Install.ins";
  std::ofstream out(list, std::ios::binary | std::ios::app);
  for (const std::string& name : plan.movie) out << "AddFile(\"" << name << "\",255,0)\n";
  out.close();
  if (!out && error) *error = "cannot write " + list.string();
  return static_cast<bool>(out);
}

}  // namespace authoring
