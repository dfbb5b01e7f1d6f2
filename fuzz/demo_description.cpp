// Fuzz harness: the demo's descriptions, a root.lua run with no library and read into the plan
// of a data root, then its level and 3D scenes made by their recipes.
// fuzz-libs: authoring
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "authoring/DemoRecipes.h"
#include "driver/FuzzSeeds.h"
#include "driver/FuzzTempFile.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  // Covers both kinds of file that the harness builds, level and scene3d. The raw string leaves
  // the doubled backslashes for Lua to read, so Lvl\\Demo.lvl becomes Lvl\Demo.lvl there.
  seeds.push_back(Bytes(R"(version = {1, 0, 0}
sources = {}
install = {"Lvl\\Demo.lvl", "Db\\phare.db"}
movie = {}
files = {
  {
    file = "Lvl\\Demo.lvl", kind = "level", name = "Demo",
    decors = {{
      name = "Phare", db = "phare", ambience = {{sound = "Snd\\vent.wav", volume = 40}},
      scenes = {{
        name = "Salle", kind = "sprites", script = "Scp\\Salle.scp",
        items = {
          {kind = "fixed view", name = "Fond", picture = "Jpg\\salle.jpg"},
          {kind = "zone", name = "Porte", rect = {400, 120, 520, 420}, scene = "Escalier"},
          {kind = "sprite", name = "Lampe", file = "Spr\\lampe.spr", default = "Flamme",
           animations = {{name = "Flamme", idle = true, loop = {0, 1}, start = {0, 3}}}},
          {kind = "text", name = "Titre", text = "Ombra", font = 6, color = 0xFFF0E0B0},
          {kind = "link text", name = "Journal", text = "@3[le journal]", x = 0.15},
        },
      }},
    }},
  },
  {
    file = "Db\\phare.db", kind = "scene3d",
    nodes = {{name = "t1b", position = {0, 0, 12}}},
    cameras = {{name = "Salle", fov = 1.3264502, near = 50, far = 50000}},
    animations = {{name = "Tir", frames = 8, positions = {{frame = 0, at = {0, 0, -2}}}}},
  },
}
)"));
  // One table used twice, with no element 3, then a loop without end. The harness sets no time
  // limit, so this seed comes back only if LoadDemoPlan stops the script itself.
  seeds.push_back(Bytes("local t = {1, 2, [4] = 3}\nfiles = {t, t}\nwhile true do end\n"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The folder is made once per process and shared by all inputs; opening root.lua with "wb"
  // empties it, so nothing of a longer earlier input remains.
  const std::string folder = fuzzdriver::TempRoot("demo", ".");
  FILE* f = std::fopen((folder + "/root.lua").c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  authoring::DemoPlan plan;
  std::string error;
  // A refused description is a normal outcome, since most mutated text is not a valid plan.
  if (!authoring::LoadDemoPlan(folder, plan, &error)) return 0;
  for (const authoring::DemoFile& file : plan.files) {
    std::string bytes;
    // The result of the build is ignored: a recipe may refuse a file, and the loop goes on to the
    // next one with a fresh, empty buffer.
    if (file.kind == "level" || file.kind == "scene3d")
      authoring::BuildDemoFile(plan, file, bytes, &error);
  }
  return 0;
}
