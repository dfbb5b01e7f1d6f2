// File manager: turns game file names into open files through the install list, the big-file
// archives and the language and quality folders, and keeps the table of open files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ios>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/Sync.h"

namespace Vorngen {

class CBigFile;

using FileHandle = uint32_t;

// Where a file of the install list lies.
enum FileLocation : uint8_t {
  kLocationDisc1 = 0,
  kLocationDisc2 = 1,
  kLocationDisc3 = 2,
  kLocationPatch = 254,     // the patch archive
  kLocationHardDisk = 255,  // installed under the root
};

constexpr int kDiscCount = 3;
constexpr uint8_t kNoDrive = 255;
constexpr size_t kMaxDataName = 259;  // names and paths fit 260-character buffers

enum QualityIndex { kQualityCommon = 0, kQualityLow = 1, kQualityMedium = 2, kQualityHigh = 3 };

// Folder and archive-name tables; indexes outside the tables give the common parts.
const char* LanguageFolderName(int language);  // "FR\" ... "HU\"
const char* ArchivePrefixName(int language);   // "loc_FR" ... "loc_HU", else "cmn"
const char* QualityFolderName(int quality);    // "CMN\", "LOW\", "MED\", "HIG\"
const char* ArchiveSuffixName(int quality);    // "cmn", "low", "med", "hig"

// What the file manager needs of its owner (the engine core).
class IFileManagerOwner {
 public:
  virtual ~IFileManagerOwner() = default;
  virtual bool IsDevelopmentMode() const = 0;
  virtual void SetGameVersion(int major, int minor, int patch) = 0;
};

// Asked to make a disc (0 to 2) available; before answering true it records the drive with
// SetDiscDrive. It may run frame steps, which can call back into the file manager.
using MediaMissingCallback = bool (*)(int disc, void* user);

struct InstallEntry {
  uint8_t archived = 0;
  std::vector<uint8_t> locations;  // in the order declared
};

struct ArchiveEntry {
  uint8_t installed = 0;              // copied to the hard disk under the disc's folder
  std::shared_ptr<CBigFile> archive;  // opened on first use
};

// A loose file, or an entry of an archive; neither once the file was closed behind the
// handle's back (CloseAllExcept), after which reads and writes report errors.
struct OpenFileRecord {
  std::shared_ptr<CBigFile> archive;
  int entryHandle = -1;
  FILE* file = nullptr;
  bool written = false;  // bytes were written to the loose file
  int size = -1;         // the loose file's size once measured, while nothing was written
  bool IsEmpty() const { return !file && !archive; }
};

class CFileManager {
 public:
  CFileManager();
  ~CFileManager();
  CFileManager(const CFileManager&) = delete;
  CFileManager& operator=(const CFileManager&) = delete;

  void SetOwner(IFileManagerOwner* owner) { m_owner = owner; }
  // The root is a host folder (or a drive name such as "D:\GAME\"); a separator is appended.
  void SetRoot(const char* path);
  void SetDataFolder(const char* folder);
  const std::string& GetRoot() const { return m_root; }
  void SetMediaCallback(MediaMissingCallback callback, void* user);
  // Disc 1 to 3; forgets every disc recorded on the same drive first.
  void SetDiscDrive(uint8_t disc, uint8_t drive);
  uint8_t GetDiscDrive(int discIndex) const;
  void SetLanguageIndex(int index) { m_language = index; }
  void SetQualityIndex(int index) { m_quality = index; }
  int GetLanguageIndex() const { return m_language; }
  int GetQualityIndex() const { return m_quality; }
  bool IsDevelopmentMode() const { return m_devMode; }

  // False also for a list that declares no file. The path of the list read (or of the one
  // looked for) and, after a failure, why it failed, as the user reads it.
  bool ReadInstallList(const char* name);
  const std::string& GetInstallListPath() const { return m_installListPath; }
  const std::string& GetInstallListProblem() const { return m_installListProblem; }
  bool AddBigFile(const char* name, uint8_t disc, bool installed);
  bool AddFile(const char* name, uint8_t location, bool archived);
  const InstallEntry* FindInstallEntry(const std::string& key) const;

  const char* GetLanguageFolder() const { return LanguageFolderName(m_language); }
  const char* GetQualityFolder() const { return QualityFolderName(m_quality); }

  // Opens a game file; the handle is written before the lookup starts.
  bool Open(FileHandle& handle, const char* name, const char* mode);
  // The host path of a loose game file (the last candidate tried when none exists).
  bool Locate(std::string& path, const char* name);
  // The host path of a data name below the root, to write a file there: the folders that exist
  // are matched in any letter case, the missing tail is kept as given. False for an unsafe name.
  bool ResolveRootPath(const char* name, std::string& path) const;
  // An archive at a host path, ready to open entries; null when it does not open.
  static std::unique_ptr<CBigFile> OpenArchive(const char* path);
  void Reset();

  // Open-file table; safe to use from other threads.
  FileHandle AllocHandle();
  // The record stays valid until the handle is closed, but CloseAllExcept on another thread
  // may empty it at any time: seek, tell and measure through Seek, Tell and GetSize.
  OpenFileRecord* FindOpenFile(FileHandle handle);
  // Under the table's lock, on a loose file or an archive entry alike. Origin 0 counts from
  // the start, 1 from the current position, 2 from the end (the offset is added, as fseek
  // does). False or -1 for an unknown or closed handle and a failed seek.
  bool Seek(FileHandle handle, int offset, int origin);
  int Tell(FileHandle handle);
  int GetSize(FileHandle handle);
  // Bytes read, 0 at the end, -1 for an unknown or closed handle or a failed read.
  int Read(FileHandle handle, void* buffer, int count);
  // A length-prefixed string: an int32 length n, then n bytes; a length below 1 is the empty
  // string. False when the length runs past the end of the file or a read comes up short (a
  // short string is read and checked by its read alone, a long one against the bytes left).
  bool ReadString(FileHandle handle, std::string& out);
  // Bytes written, 0 for archive entries, -1 for an unknown or closed handle.
  int Write(FileHandle handle, const void* buffer, int count);
  bool PutChar(FileHandle handle, int character);
  void Close(FileHandle handle);
  void CloseAllExcept(FileHandle keep);

  // An input stream over a loose file or an archive entry; the caller closes it with
  // CloseStream. Archive streams keep their archive alive, also across Reset.
  std::istream* OpenStream(const char* name, std::ios_base::openmode mode);
  bool CloseStream(std::istream* stream);

 private:
  enum class Base { Root, Disc };

  std::vector<std::string> LooseCandidates(const std::string& name) const;
  std::vector<std::string> ArchiveCandidates() const;
  bool ResolveUnder(Base base, int disc, const std::string& relative, std::string& out,
                    bool mustExist) const;
  std::string DiscBase(int disc) const;
  int ChooseLocation(const InstallEntry& entry, bool allowPatch) const;
  bool AskForDisc(int disc, FileHandle keep);
  FILE* OpenLoose(Base base, int disc, const std::string& name, const char* mode) const;
  bool OpenPatchArchive();
  std::shared_ptr<CBigFile> ArchiveFor(int disc, const std::string& archiveName, bool& stop,
                                       FileHandle keep);
  bool OpenInto(FileHandle handle, const char* name, const char* mode);
  std::istream* OpenLooseStream(Base base, int disc, const std::string& name,
                                std::ios_base::openmode mode) const;
  std::istream* OpenArchiveStream(const std::shared_ptr<CBigFile>& archive,
                                  const std::string& entry, std::ios_base::openmode mode) const;
  void CloseRecord(OpenFileRecord& record);
  OpenFileRecord* RecordOf(FileHandle handle);  // with m_lock held; null when unknown

  IFileManagerOwner* m_owner = nullptr;
  std::string m_root;
  std::string m_dataFolder;
  std::map<std::string, InstallEntry> m_install;
  std::string m_installListPath;
  std::string m_installListProblem;
  std::map<std::string, ArchiveEntry> m_archives[kDiscCount];
  std::shared_ptr<CBigFile> m_patch;
  std::map<FileHandle, std::unique_ptr<OpenFileRecord>> m_openFiles;
  uint8_t m_drives[kDiscCount] = {kNoDrive, kNoDrive, kNoDrive};
  MediaMissingCallback m_mediaCallback = nullptr;
  void* m_mediaUser = nullptr;
  FileHandle m_nextHandle = 1;
  bool m_devMode = false;
  int m_quality = kQualityMedium;
  int m_language = 0;
  mutable CCriticalSection m_lock;  // the open-file table and the handle counter
};

}  // namespace Vorngen
