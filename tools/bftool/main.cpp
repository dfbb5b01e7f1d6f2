// bftool: creates a big-file archive from a folder, lists an archive, prints one entry.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "authoring/BigFileWriter.h"
#include "common/ToolArgs.h"
#include "common/ToolInput.h"
#include "common/ToolMain.h"
#include "core/files/BigFile.h"

using namespace Vorngen;

namespace {

// Creates, lists and reads big-file archives from the command line. Run checks the words and
// options and picks the command; create goes through the archive writer, while list and cat share
// OpenArchive, which words its refusals through Problem. The status is 0 for success, 1 when the
// work failed and 2 for a wrong command line. Listings and entry contents go to standard output
// and complaints to standard error, so the output of cat can be piped on.
const char kUsage[] =
    "usage: bftool create ARCHIVE FOLDER [--store|--compress]\n"
    "       bftool list ARCHIVE\n"
    "       bftool cat ARCHIVE PATH\n"
    "entry names are relative to the archive's top and match in any letter case; create leaves\n"
    "out symbolic links\n";

// Why the library refused an archive, in the words of a reader of the file.
const char* Problem(const CBigFile& archive) {
  switch (archive.GetErrorCode()) {
    case BF_ERR_OPEN:
      return "cannot be opened";
    case BF_ERR_IO:
    case BF_ERR_SEEK:
      return "cut short: it ends inside its header or directory";
    case BF_ERR_INVALID:
      switch (archive.GetErrorDetail()) {
        case 0:
          return "not a big-file archive (bad signature)";
        case BF_INVALID_HEADER:
          return "its directory lies outside the file";
        case BF_INVALID_NAME:
          return "an entry name is too long";
        case BF_INVALID_COUNT:
          return "a folder declares more entries than the file holds";
        case BF_INVALID_NESTING:
          return "its folders are nested too deep";
        case BF_INVALID_ENTRY_BOUNDS:
          return "an entry's data lies outside the file (a cut archive?)";
        case BF_INVALID_DUPLICATE:
          return "two entries of one folder have the same name";
      }
      // A detail without a case above ends up at the library's own text, as an error code without
      // a case does.
      break;
  }
  return archive.GetLastErrorText();
}

bool OpenArchive(CBigFile& archive, const char* path) {
  // Checked first so that a missing file or a folder is refused with the system's reason, in the
  // same words as by the other tools.
  if (!tools::CheckInputFile("bftool", path)) return false;
  if (archive.Init(kBigFileLibraryVersion) && archive.OpenArchiveFile(path, 0)) return true;
  std::fprintf(stderr, "bftool: %s: %s\n", path, Problem(archive));
  return false;
}

int Create(const char* archivePath, const char* folder, authoring::Compression compression) {
  authoring::CBigFileWriter writer;
  std::string error;
  std::vector<std::string> links;
  const bool added = writer.AddFolder(folder, compression, &error, &links);
  // The links are named even when adding failed, and they do not change the exit status.
  for (const std::string& link : links)
    std::fprintf(stderr, "bftool: warning: %s is a symbolic link, left out\n", link.c_str());
  // Write is not reached when adding failed, so the error string holds the message of the step
  // that did fail.
  if (!added || !writer.Write(archivePath, &error)) {
    std::fprintf(stderr, "bftool: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// One line a file; a folder without entries gets a line of its own. False when the current
// folder is empty.
bool ListFolder(CBigFile& archive, const std::string& prefix) {
  BigFileFindData find;
  bool any = false;
  for (int ok = archive.FindFirstEntry(&find); ok; ok = archive.FindNextEntry(&find)) {
    // Any entry counts, so a folder that holds only an empty folder is not itself reported as
    // empty.
    any = true;
    const BigFileEntry& entry = *find.entry;
    std::string path = prefix + entry.name;
    if (entry.flags & kBigFileDirectoryFlag) {
      // The current folder is state of the archive, shared by all levels of the recursion. It is
      // saved before going down and restored afterwards, whether or not the folder could be
      // entered, so that the search goes on in the right place. The search record is local to each
      // call.
      archive.PushDirectory();
      // The prefix grows by one folder a level: inside "a", the file "b" is listed as "a\b", and
      // an empty folder "c" as "a\c\".
      if (archive.EnterDirectory(entry.name.c_str()) && !ListFolder(archive, path + "\\"))
        std::printf("%s\\\tfolder\n", path.c_str());
      archive.PopDirectory();
    } else if (find.fileInfo) {
      std::printf("%s\t%u\t%s\n", path.c_str(), find.fileInfo->size,
                  find.fileInfo->compressed ? "lzss" : "stored");
    }
  }
  return any;
}

int List(const char* archivePath) {
  CBigFile archive;
  if (!OpenArchive(archive, archivePath)) return 1;
  // The result is ignored: an archive without entries prints nothing and still succeeds.
  ListFolder(archive, "");
  return 0;
}

int Cat(const char* archivePath, const char* entry) {
  CBigFile archive;
  if (!OpenArchive(archive, archivePath)) return 1;
  int handle = 0;
  if (!archive.Open(entry, &handle, kBigFileBinary)) {
    std::fprintf(stderr, "bftool: %s: no such entry\n", entry);
    return 1;
  }
  // The entry is copied in pieces of up to 64 KB, so memory use does not grow with its size.
  std::vector<char> buffer(65536);
  for (;;) {
    int n = 0;
    if (!archive.Read(handle, buffer.data(), static_cast<uint32_t>(buffer.size()), &n)) {
      // Earlier pieces may already be on standard output by now; only the message and status 1
      // tell that the output is incomplete.
      std::fprintf(stderr, "bftool: %s: %s\n", entry,
                   archive.GetErrorCode() == BF_ERR_COMPRESSED ? "its compressed data is damaged"
                                                               : "cannot be read (a cut archive?)");
      return 1;
    }
    if (n > 0) std::fwrite(buffer.data(), 1, static_cast<size_t>(n), stdout);
    // A read of nothing ends the loop for an empty entry; the end test spares a further read after
    // the last piece.
    if (n == 0 || archive.IsEof(handle)) break;
  }
  archive.Close(handle);
  // Flushing here, not at exit, lets a failure to write the buffered rest still reach the status.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Run(int argc, char** argv) {
  tools::CToolArgs args("bftool", kUsage);
  if (!args.Parse(argc, argv, {{"--store"}, {"--compress"}})) return args.Status();
  const std::vector<std::string>& operands = args.Operands();
  const std::string command = operands.empty() ? "" : operands[0];
  if (command == "create") {
    // OnlyOptions has already printed the message and the usage, so only the status is left to
    // return.
    if (!args.OnlyOptions(command, {"--store", "--compress"})) return 2;
    if (operands.size() != 3) return args.Usage();
    if (args.Has("--store") && args.Has("--compress"))
      return args.Bad("--store and --compress exclude each other");
    using authoring::Compression;
    // With neither option given, the choice is left to the writer as Auto.
    const Compression compression = args.Has("--store")      ? Compression::Never
                                    : args.Has("--compress") ? Compression::Always
                                                             : Compression::Auto;
    return Create(operands[1].c_str(), operands[2].c_str(), compression);
  }
  // From here on no command takes an option, so any that was given is refused before the operands
  // are counted.
  if (!args.OnlyOptions(command, {})) return 2;
  if (command == "list" && operands.size() == 2) return List(operands[1].c_str());
  if (command == "cat" && operands.size() == 3)
    return Cat(operands[1].c_str(), operands[2].c_str());
  return args.Usage();
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("bftool", argc, argv, Run); }
