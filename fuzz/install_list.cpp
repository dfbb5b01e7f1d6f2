// Fuzz harness: the install list reader and the lookups that follow it.
// fuzz-libs: core authoring
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/InstallListWriter.h"
#include "core/files/FileManager.h"
#include "driver/FuzzSeeds.h"
#include "driver/FuzzTempFile.h"
#include "host/Paths.h"

using namespace Vorngen;

namespace {

// The folder named here must match the path that the harness opens below, since fopen creates no
// folders.
std::string TempRoot() { return fuzzdriver::TempRoot("ins", "CMN/CMN/INS"); }

struct Owner : IFileManagerOwner {
  bool IsDevelopmentMode() const override { return false; }
  void SetGameVersion(int, int, int) override {}
};

// The user pointer is the file manager registered with SetMediaCallback. Discs count from 0 here
// and from 1 in SetDiscDrive, so disc 0 is set as 1. Disc 2 is refused, so lookups meet both
// answers.
bool Media(int disc, void* user) {
  static_cast<CFileManager*>(user)->SetDiscDrive(static_cast<uint8_t>(disc + 1), 3);
  return disc != 2;
}

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  authoring::CInstallListWriter list;
  list.SetGameVersion(1, 0, 3);
  list.AddBigFile("loc_FR_med.bf", 0, true);
  list.AddBigFile("cmn_cmn.bf", 1, false);
  list.AddFile("Scp\\Global.scp", 255, false);
  // A is listed twice with different values, so lookups meet a duplicate name.
  list.AddFile("A", 0, true);
  list.AddFile("A", 254, true);
  list.AddFile("B", 1, false);
  list.AddFile("C", 2, true);
  seeds.push_back(Bytes(list.Text()));
  seeds.push_back(Bytes(list.Text(false)));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = TempRoot() + "/CMN/CMN/INS/Install.ins";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  // Declared before the file manager, which keeps a pointer to it, so that it is destroyed after
  // it.
  Owner owner;
  CFileManager files;
  files.SetOwner(&owner);
  files.SetRoot(TempRoot().c_str());
  files.SetDataFolder("datas");
  files.SetMediaCallback(&Media, &files);
  if (!files.ReadInstallList("INS\\Install.ins")) return 0;
  // The names match the seed's entries; the last two spell one file with other case and
  // separators.
  for (const char* name : {"A", "B", "C", "SCP\\GLOBAL.SCP", "scp/global.scp"}) {
    FileHandle h = 0;
    if (files.Open(h, name, "rb")) files.Close(h);
    std::string located;
    files.Locate(located, name);
    // The caller owns the stream; deleting null does nothing, so a failed open needs no check.
    delete files.OpenStream(name, std::ios::in | std::ios::binary);
  }
  return 0;
}
