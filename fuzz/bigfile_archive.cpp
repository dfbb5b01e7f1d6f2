// Fuzz harness: the big-file archive reader (header, directory, entry reads and seeks).
// fuzz-libs: core authoring
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "authoring/BigFileWriter.h"
#include "core/files/BigFile.h"
#include "driver/FuzzSeeds.h"
#include "driver/FuzzTempFile.h"

using namespace Vorngen;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Recurses into subdirectories depth first. The prefix carries the path from the root, because
// Open is given the full path, such as SCP\sub\x.bin, while EnterDirectory takes the bare name.
void Walk(CBigFile& archive, const std::string& prefix, int depth) {
  BigFileFindData find;
  for (int ok = archive.FindFirstEntry(&find); ok; ok = archive.FindNextEntry(&find)) {
    std::string path = prefix + find.entry->name;
    if (find.entry->flags & kBigFileDirectoryFlag) {
      // PushDirectory saves this level's place so that FindNextEntry can go on here after the
      // subdirectory; the pop must therefore run even when EnterDirectory fails. A walk at depth 9
      // descends no further, so directories that lead back to themselves cannot recurse without
      // end.
      if (depth > 8 || !archive.PushDirectory()) continue;
      if (archive.EnterDirectory(find.entry->name.c_str())) Walk(archive, path + "\\", depth + 1);
      archive.PopDirectory();
      continue;
    }
    int h = 0;
    if (!archive.Open(path.c_str(), &h, kBigFileBinary)) continue;
    char buffer[1024];
    int n = 0;
    // At most 64 reads of 1024 bytes, so an entry costs 64 KiB at most whatever size the directory
    // claims for it.
    for (int i = 0; i < 64 && archive.Read(h, buffer, sizeof buffer, &n) && n > 0; ++i) {
    }
    archive.Seek(h, 5, 2);
    archive.Read(h, buffer, 16, &n);
    archive.Seek(h, 1, 0);
    archive.Read(h, buffer, 3, &n);
    archive.Close(h);
  }
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  authoring::CBigFileWriter writer;
  writer.AddFile("SCP\\Global.scp", std::string(200, 'g'), authoring::Compression::Always);
  writer.AddFile("SCP\\sub\\x.bin", "stored", authoring::Compression::Never);
  writer.AddFile("top.txt", "0123456789abcdef0123", authoring::Compression::Always);
  seeds.push_back(Bytes(writer.Build()));
  authoring::CBigFileWriter single;
  // A second archive with a single one-byte entry and the writer's default compression.
  single.AddFile("a", "b");
  seeds.push_back(Bytes(single.Build()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzzdriver::WriteTempFile(data, size);
  CBigFile archive;
  archive.Init(kBigFileLibraryVersion);
  if (archive.OpenArchiveFile(path, 0)) Walk(archive, "", 0);
  archive.CloseArchiveFile();
  return 0;
}
