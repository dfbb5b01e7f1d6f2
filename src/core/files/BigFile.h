// Big-file archives: the directory tree of an archive file and the handles of its open entries.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/Sync.h"

namespace Vorngen {

class CCompressedFile;

constexpr int kBigFileLibraryVersion = 2070;
constexpr int kBigFileBinary = 0x8000;
constexpr int kBigFileText = 0x4000;
constexpr uint32_t kBigFileDirectoryFlag = 1;
constexpr uint32_t kBigFileFileFlag = 2;
constexpr int kBigFileHeaderSize = 32;
constexpr int kBigFileSignatureSize = 16;
constexpr uint32_t kBigFileStackDepth = 256;
constexpr uint32_t kBigFileDefaultHandles = 256;
// Limits on what an archive may declare: names fit the 260-character paths that name them,
// and directories nest no deeper than such a path allows.
constexpr uint32_t kBigFileMaxNameLength = 259;
constexpr int kBigFileMaxNesting = 128;

extern const char kBigFileSignature[kBigFileSignatureSize + 1];  // "VornBF - 2.02.0\x1A"
extern const char kBigFileBanner[];

enum BigFileError {
  BF_ERR_NONE = -5000,
  BF_ERR_UNDEFINED = -5050,
  BF_ERR_OPEN = -5100,
  BF_ERR_IO = -5110,
  BF_ERR_ALLOC = -5120,
  BF_ERR_FATAL = -5130,
  BF_ERR_PARAMETER = -5360,
  BF_ERR_STACK_FULL = -5500,
  BF_ERR_STACK_EMPTY = -5510,
  BF_ERR_NO_MORE_ENTRIES = -5520,
  BF_ERR_INVALID = -5530,  // bad signature or a directory that breaks the format's limits
  BF_ERR_SEEK = -5540,
  BF_ERR_BAD_HANDLE = -5550,
  BF_ERR_CRITICAL_SECTION = -5560,
  BF_ERR_COMPRESSED = -5570,
  BF_ERR_COMPRESSED_TEXT = -5580,
};

// Details of BF_ERR_INVALID beyond the signature (detail 0).
enum BigFileInvalidDetail {
  BF_INVALID_HEADER = 1,
  BF_INVALID_NAME = 2,
  BF_INVALID_COUNT = 3,
  BF_INVALID_NESTING = 4,
  BF_INVALID_ENTRY_BOUNDS = 5,
  BF_INVALID_DUPLICATE = 6,
};

struct BigFileFileInfo {
  uint32_t size = 0;        // bytes after decompression
  uint32_t compressed = 0;  // non-zero: an LZSS stream
  uint32_t offset = 0;      // from the data base offset
};

struct BigFileDirectory;

struct BigFileEntry {
  std::string name;
  uint32_t flags = 0;
  std::unique_ptr<BigFileDirectory> directory;  // flags bit 0
  std::unique_ptr<BigFileFileInfo> file;        // otherwise
};

// Entries stand in order of their names without regard to case; equal names keep file order.
struct BigFileDirectory {
  std::vector<BigFileEntry> entries;
  BigFileDirectory* parent = nullptr;
};

struct BigFileFindData {
  uint32_t nextIndex = 0;
  BigFileDirectory* directory = nullptr;
  BigFileEntry* entry = nullptr;
  BigFileFileInfo* fileInfo = nullptr;
};

struct BigFileHandle {
  BigFileFileInfo* fileInfo = nullptr;
  int64_t position = 0;  // absolute in the archive file
  int64_t end = 0;       // file offset + size, from the data base offset
  int endReached = 0;
  int mode = kBigFileBinary;
  std::unique_ptr<CCompressedFile> compressed;
  int64_t compressedStart = 0;
};

using BigFileProgressCallback = void (*)(int percent);

// Directory tree, lock and error state.
class CBigFileBase {
 public:
  CBigFileBase();
  virtual ~CBigFileBase();
  CBigFileBase(const CBigFileBase&) = delete;
  CBigFileBase& operator=(const CBigFileBase&) = delete;

  virtual void Term();
  virtual void Reset();
  virtual int Init(int version);
  virtual int SetArchiveName(const char* path);
  virtual int CloseArchiveFile();

  bool IsArchiveOpen() const { return m_open; }
  const char* GetArchiveName() const { return m_open ? m_archiveName.c_str() : nullptr; }
  const char* GetBanner() const { return m_banner; }
  int CheckHeader(const uint8_t* bytes);

  int PushDirectory();
  int PopDirectory();
  int DropDirectory();
  int ChangeDirectory(const char* path);
  int EnterDirectory(const char* name);
  int FindFirstEntry(BigFileFindData* find);
  int FindNextEntry(BigFileFindData* find);
  BigFileFileInfo* FindFile(const char* name);
  BigFileEntry* FindEntry(const char* name, uint32_t mask);
  int AddEntry(const char* name, uint32_t flags, const BigFileFileInfo* info,
               BigFileDirectory** newDirectory);
  void FreeDirectory(BigFileDirectory* directory);
  static std::vector<std::string> SplitPath(const char* path);
  int CheckPointer(const void* pointer, int ignored);

  const BigFileDirectory& Root() const { return m_root; }
  BigFileDirectory* CurrentDirectory() const { return m_current; }
  uint32_t FileCount() const { return m_fileCount; }
  uint32_t DirectoryCount() const { return m_directoryCount; }

  int GetErrorCode() const { return m_errorCode; }
  int GetErrorDetail() const { return m_errorDetail; }
  static const char* GetErrorText(int code, int detail);
  const char* GetLastErrorText() const { return GetErrorText(m_errorCode, m_errorDetail); }

 protected:
  int SetError(int code, int detail);  // returns 0
  // The first entry of that name whose flags hold the mask (and that has file data).
  static BigFileEntry* FindIn(BigFileDirectory& directory, const std::string& name, uint32_t mask,
                              bool needFile = false);

  std::string m_archiveName;
  BigFileDirectory m_root;
  BigFileDirectory* m_current = &m_root;
  uint32_t m_fileCount = 0;
  uint32_t m_directoryCount = 0;
  int64_t m_dataBase = 0;
  uint32_t m_rootOffset = 0;
  int64_t m_rememberedPosition = -1;  // where the archive stream stands after a plain read
  std::vector<BigFileDirectory*> m_stack;
  const char* m_banner = nullptr;
  bool m_open = false;
  std::atomic<int> m_errorCode{0};
  std::atomic<int> m_errorDetail{0};
  std::unique_ptr<CCriticalSection> m_lock;
};

// An archive file with its handle table; the same handles can also serve loose files.
class CBigFile : public CBigFileBase {
 public:
  explicit CBigFile(uint32_t handleCount = kBigFileDefaultHandles);
  ~CBigFile() override;

  void Term() override;
  int Init(int version) override;
  int CloseArchiveFile() override;
  // Flags bit 0: no stream buffer for the archive file.
  virtual int OpenArchiveFile(const char* path, int flags);

  FILE* GetArchiveFile() const { return m_archive; }
  void SetUseArchive(int on) { m_useArchive = on; }
  void SetDiskFirst(int on) { m_diskFirst = on; }
  // A step of 0 (or below) asks for no percentages, only the -1 and -2 of start and end.
  void SetProgressCallback(BigFileProgressCallback callback, int step);
  int SetLogFile(const char* path);
  int CheckArchiveFile(const char* path);

  int Open(const char* path, int* handle, int mode);
  int Read(int handle, void* buffer, uint32_t count, int* countRead);
  int GetSize(int handle);
  int Tell(int handle);
  int Seek(int handle, int offset, int origin);
  int IsEof(int handle);
  int Close(int handle);
  int Write(int handle, const void* data, uint32_t count, int* countWritten);

  uint32_t HandleCount() const { return static_cast<uint32_t>(m_slots.size()); }

 private:
  struct Slot {
    std::unique_ptr<BigFileHandle> entry;  // archive entry
    FILE* loose = nullptr;                 // loose file
  };

  int ReadHeader();
  int LoadDirectory(BigFileDirectory& directory, int depth);
  int OpenLoose(const char* path, int* handle, int mode, bool reportErrors);
  int FreeSlot() const;
  Slot* FindSlot(int handle);
  void SetFileMode(int mode);
  void CloseSlot(int handle, Slot& slot);
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

  FILE* m_archive = nullptr;
  int64_t m_archiveSize = 0;
  std::vector<Slot> m_slots;
  uint32_t m_handleCount;
  int m_fileMode = kBigFileBinary;
  int m_useArchive = 1;
  int m_diskFirst = 0;
  uint32_t m_progressCounter = 0;
  int m_progressStep = 0;
  BigFileProgressCallback m_progress = nullptr;
  FILE* m_logFile = nullptr;
  uint32_t m_created = 0;
};

// Flat layer over CBigFile, the object first.
CBigFile* BigFileCreate();
void BigFileDestroy(CBigFile* file);
int BigFileInit(CBigFile* file, int version);
int BigFileOpenArchive(CBigFile* file, const char* path, int flags);
int BigFileCloseArchive(CBigFile* file);
int BigFileCheckArchive(CBigFile* file, const char* path);
int BigFileOpenBinary(CBigFile* file, const char* path, int* handle);
int BigFileOpenText(CBigFile* file, const char* path, int* handle);
int BigFileRead(CBigFile* file, int handle, void* buffer, uint32_t count, int* countRead);
int BigFileIsEof(CBigFile* file, int handle);
int BigFileGetSize(CBigFile* file, int handle);
int BigFileSeek(CBigFile* file, int handle, int offset, int origin);
int BigFileTell(CBigFile* file, int handle);
int BigFileClose(CBigFile* file, int handle);
void BigFileSetUseArchive(CBigFile* file, int on);
void BigFileSetDiskFirst(CBigFile* file, int on);
void BigFileSetProgress(CBigFile* file, BigFileProgressCallback callback, int step);
int BigFileSetLogFile(CBigFile* file, const char* path);
FILE* BigFileGetArchiveFile(CBigFile* file);
const char* BigFileGetArchiveName(CBigFile* file);
const char* BigFileGetBanner(CBigFile* file);
int BigFileIsArchiveOpen(CBigFile* file);
int BigFileGetErrorCode(CBigFile* file);
int BigFileGetErrorDetail(CBigFile* file);
const char* BigFileGetErrorText(CBigFile* file, int code, int detail);
const char* BigFileGetLastErrorText(CBigFile* file);
int BigFileFindFirst(CBigFile* file, BigFileFindData* find);
int BigFileFindNext(CBigFile* file, BigFileFindData* find);
int BigFilePushDir(CBigFile* file);
int BigFilePopDir(CBigFile* file);
int BigFileDropDir(CBigFile* file);
int BigFileChangeDir(CBigFile* file, const char* path);
int BigFileEnterDir(CBigFile* file, const char* name);
int BigFileCheckPointer(CBigFile* file, const void* pointer, int ignored);

}  // namespace Vorngen
