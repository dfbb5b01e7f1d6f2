// Big-file archives: header and directory loading with bounds checks, directory walks, and the
// handles of archive entries (plain or LZSS-compressed) and loose files.
#include "core/files/BigFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <new>

#include "core/files/CompressedFile.h"
#include "host/ByteReader.h"
#include "host/Clock.h"
#include "host/CodePage.h"
#include "host/MessageBox.h"
#include "platform/DebugLog.h"

namespace Vorngen {

// Reads named files out of one archive, or from disk, through small integer handles.
// OpenArchiveFile checks the header and loads the whole directory tree into memory; Open then
// looks a path up in that tree, and Read, Seek, Tell and Close work on the slot a handle names.
// Plain entries share a single archive stream, so each handle keeps its own position and the
// stream is moved when the two differ. Init must come first, since it creates the lock and the
// handle slots. Handles point into the directory tree, so they are closed before the tree is
// freed.
const char kBigFileSignature[kBigFileSignatureSize + 1] = "VornBF - 2.02.0\x1A";
const char kBigFileBanner[] = "Vorn BigFile Library Version 2.07.0";

namespace {

constexpr uint32_t kSmallestEntryBytes = 12;  // name length, flags, then at least 4 more
constexpr size_t kLogLineBytes = 4096;

bool ReadU32(FILE* f, uint32_t& out) {
  uint8_t b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  out = host::Le32(b);
  return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Without a lock object, as before Init, this returns an empty guard and the caller runs unlocked.
// The lock must be re-entrant: Read holds it while SetFileMode takes it again.
std::unique_lock<CCriticalSection> Guard(const std::unique_ptr<CCriticalSection>& lock) {
  return lock ? std::unique_lock<CCriticalSection>(*lock) : std::unique_lock<CCriticalSection>();
}

}  // namespace

// ---- CBigFileBase ----

CBigFileBase::CBigFileBase() { CBigFileBase::Reset(); }

CBigFileBase::~CBigFileBase() { FreeDirectory(&m_root); }

void CBigFileBase::Term() { m_lock.reset(); }

void CBigFileBase::Reset() {
  m_archiveName.clear();
  m_fileCount = 0;
  m_directoryCount = 0;
  m_root.entries.clear();
  m_root.parent = nullptr;
  m_current = &m_root;
  m_stack.clear();
  m_open = false;
  m_dataBase = 0;
  m_rootOffset = 0;
  m_rememberedPosition = -1;
  m_banner = nullptr;
  m_errorCode = 0;
  m_errorDetail = 0;
}

int CBigFileBase::Init(int version) {
  if (version != kBigFileLibraryVersion) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "VORNBF.H reports to be at version %d\nand LIBRARY indicates version %d.\n"
                  "Check out for updated library\nat technical direction offices.",
                  kBigFileLibraryVersion, version);
    host::ShowMessageBox("WARNING...", text, host::MB_OK, host::IDOK);
  }
  m_banner = kBigFileBanner;
  if (!m_lock) m_lock.reset(new (std::nothrow) CCriticalSection());
  if (!m_lock) return SetError(BF_ERR_CRITICAL_SECTION, 0);
  return 1;
}

int CBigFileBase::SetArchiveName(const char* path) {
  Reset();
  if (!path) return SetError(BF_ERR_PARAMETER, 1);
  m_archiveName = path;
  m_open = true;
  return 1;
}

int CBigFileBase::CloseArchiveFile() {
  FreeDirectory(&m_root);
  m_current = &m_root;
  m_stack.clear();
  m_archiveName.clear();
  m_open = false;
  return 1;
}

int CBigFileBase::SetError(int code, int detail) {
  m_errorCode = code;
  m_errorDetail = detail;
  return 0;
}

// Validity rests on the first 6 bytes, in any letter case, and the 0x1A at byte 15. The version, 6
// bytes from byte 9 ("2.02.0"), may differ: that shows a warning and the call still returns 1.
int CBigFileBase::CheckHeader(const uint8_t* bytes) {
  if (!bytes) return SetError(BF_ERR_PARAMETER, 1);
  std::string_view name(reinterpret_cast<const char*>(bytes), 6);
  if (!EqualsNoCase(name, std::string_view(kBigFileSignature, 6)) || bytes[15] != 0x1A)
    return SetError(BF_ERR_INVALID, 0);
  std::string_view version(reinterpret_cast<const char*>(bytes) + 9, 6);
  if (!EqualsNoCase(version, std::string_view(kBigFileSignature + 9, 6))) {
    char text[256];
    std::snprintf(text, sizeof text, "Current version : \n%.15s\nBigfile version : \n%.15s",
                  kBigFileSignature, std::string(reinterpret_cast<const char*>(bytes), 15).c_str());
    host::ShowMessageBox("BIGFILE FILE VERSION WARNING...", text, host::MB_OK, host::IDOK);
  }
  return 1;
}

int CBigFileBase::PushDirectory() {
  if (m_stack.size() >= kBigFileStackDepth) return SetError(BF_ERR_STACK_FULL, 0);
  m_stack.push_back(m_current);
  return 1;
}

int CBigFileBase::PopDirectory() {
  if (m_stack.empty()) return SetError(BF_ERR_STACK_EMPTY, 0);
  m_current = m_stack.back();
  m_stack.pop_back();
  return 1;
}

int CBigFileBase::DropDirectory() {
  if (m_stack.empty()) return SetError(BF_ERR_STACK_EMPTY, 0);
  m_stack.pop_back();
  return 1;
}

// A leading separator yields an empty first part, which ChangeDirectory takes as the root; a
// trailing one adds nothing. "/a/b/" gives "", "a", "b", and "a//b" gives "a", "", "b".
std::vector<std::string> CBigFileBase::SplitPath(const char* path) {
  std::vector<std::string> parts;
  if (!path) return parts;
  std::string part;
  for (const char* p = path; *p; ++p) {
    if (IsSeparator(*p)) {
      parts.push_back(part);
      part.clear();
    } else {
      part += *p;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// All or nothing: the starting directory is pushed first, restored if a part is not found and
// dropped on success. The call therefore needs one free stack place and fails when the stack is
// full.
int CBigFileBase::ChangeDirectory(const char* path) {
  if (!path) return SetError(BF_ERR_PARAMETER, 1);
  if (!PushDirectory()) return 0;
  std::vector<std::string> parts = SplitPath(path);
  size_t i = 0;
  if (!parts.empty() && parts[0].empty()) {
    m_current = &m_root;
    i = 1;
  }
  for (; i < parts.size(); ++i) {
    if (!EnterDirectory(parts[i].c_str())) {
      PopDirectory();
      return 0;
    }
  }
  DropDirectory();
  return 1;
}

// A binary search, so the entries must stay sorted by CompareNoCase. A file and a directory may
// share a name; the loop goes through the equal names until one has all the bits of mask and, with
// needFile, a file record.
BigFileEntry* CBigFileBase::FindIn(BigFileDirectory& directory, const std::string& name,
                                   uint32_t mask, bool needFile) {
  auto& entries = directory.entries;
  auto it = std::lower_bound(
      entries.begin(), entries.end(), name,
      [](const BigFileEntry& e, const std::string& n) { return CompareNoCase(e.name, n) < 0; });
  for (; it != entries.end() && EqualsNoCase(it->name, name); ++it)
    if ((it->flags & mask) == mask && (!needFile || it->file)) return &*it;
  return nullptr;
}

int CBigFileBase::EnterDirectory(const char* name) {
  if (!name) return SetError(BF_ERR_PARAMETER, 1);
  BigFileEntry* entry = FindIn(*m_current, name, kBigFileDirectoryFlag);
  if (!entry || !entry->directory) return 0;
  m_current = entry->directory.get();
  return 1;
}

BigFileFileInfo* CBigFileBase::FindFile(const char* name) {
  if (!name) {
    SetError(BF_ERR_PARAMETER, 1);
    return nullptr;
  }
  BigFileEntry* entry = FindIn(*m_current, name, kBigFileFileFlag, true);
  return entry ? entry->file.get() : nullptr;
}

BigFileEntry* CBigFileBase::FindEntry(const char* name, uint32_t mask) {
  if (!name) {
    SetError(BF_ERR_PARAMETER, 1);
    return nullptr;
  }
  return FindIn(*m_current, name, mask);
}

int CBigFileBase::FindFirstEntry(BigFileFindData* find) {
  if (!find) return SetError(BF_ERR_PARAMETER, 1);
  find->directory = m_current;
  find->nextIndex = 0;
  return FindNextEntry(find);
}

// The walk is only an index into the live list: an entry inserted before that index makes the
// previous one come up again.
int CBigFileBase::FindNextEntry(BigFileFindData* find) {
  if (!find || !find->directory) return SetError(BF_ERR_PARAMETER, 1);
  if (find->nextIndex >= find->directory->entries.size())
    return SetError(BF_ERR_NO_MORE_ENTRIES, 0);
  BigFileEntry& entry = find->directory->entries[find->nextIndex++];
  find->entry = &entry;
  find->fileInfo = entry.file.get();
  return 1;
}

// Inserting moves the list's elements, so BigFileEntry pointers from FindEntry become invalid,
// while file records and subdirectories are separate heap objects and keep their addresses.
int CBigFileBase::AddEntry(const char* name, uint32_t flags, const BigFileFileInfo* info,
                           BigFileDirectory** newDirectory) {
  if (!name) return SetError(BF_ERR_PARAMETER, 1);
  bool isDirectory = flags & kBigFileDirectoryFlag;
  if (newDirectory) *newDirectory = nullptr;
  if (isDirectory ? !newDirectory : !info) return SetError(BF_ERR_PARAMETER, isDirectory ? 3 : 2);
  auto& entries = m_current->entries;
  auto it = std::upper_bound(
      entries.begin(), entries.end(), std::string(name),
      [](const std::string& n, const BigFileEntry& e) { return CompareNoCase(n, e.name) < 0; });
  // The insertion point lies just past the equal names, so the search runs backwards over them for
  // one of the same kind. A file may still join a directory of its name.
  for (auto same = it; same != entries.begin() && EqualsNoCase((same - 1)->name, name); --same) {
    if (((same - 1)->flags & kBigFileDirectoryFlag) == (flags & kBigFileDirectoryFlag))
      return isDirectory ? 1 : 0;  // already present
  }
  BigFileEntry entry;
  entry.name = name;
  entry.flags = flags;
  if (isDirectory) {
    entry.directory = std::make_unique<BigFileDirectory>();
    entry.directory->parent = m_current;
    *newDirectory = entry.directory.get();
  } else {
    entry.file = std::make_unique<BigFileFileInfo>(*info);
  }
  entries.insert(it, std::move(entry));
  return 1;
}

// Empties the directory but keeps the object itself, as the root member needs. Pointers into the
// tree dangle afterwards, including the file records that open handles use.
void CBigFileBase::FreeDirectory(BigFileDirectory* directory) {
  if (!directory) return;
  for (BigFileEntry& entry : directory->entries)
    if (entry.directory) FreeDirectory(entry.directory.get());
  directory->entries.clear();
  directory->entries.shrink_to_fit();
}

int CBigFileBase::CheckPointer(const void* pointer, int) {
  return pointer ? 1 : SetError(BF_ERR_PARAMETER, 1);
}

// The text is one buffer per thread, overwritten by the next call with an error code, so a caller
// that keeps it must copy it.
const char* CBigFileBase::GetErrorText(int code, int detail) {
  static thread_local char text[256];
  if (code == BF_ERR_NONE) return text;
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "BigFile Error %4d\t", code);
  const char* format = nullptr;
  switch (code) {
    case BF_ERR_UNDEFINED:
      format = "%sUndefined error (%x).";
      break;
    case BF_ERR_OPEN:
      format = "%sFile cannot be opened.(%x).";
      break;
    case BF_ERR_IO:
      format = "%sFile i/o error (%x).";
      break;
    case BF_ERR_ALLOC:
      format = "%sMemory allocation error (%x).";
      break;
    case BF_ERR_FATAL:
      format = "%sFatal error (%x).";
      break;
    case BF_ERR_PARAMETER:
      format = "%sBad parameter (%x).";
      break;
    case BF_ERR_STACK_FULL:
      format = "%sDirectory stack is full (%x).";
      break;
    case BF_ERR_STACK_EMPTY:
      format = "%sDirectory stack is empty (%x).";
      break;
    case BF_ERR_NO_MORE_ENTRIES:
      format = "%sNo more entries in directory (%x).";
      break;
    case BF_ERR_INVALID:
      format = "%sSpecified big file error is invalid (%x).";
      break;
    case BF_ERR_SEEK:
      format = "%sSeek file error (%x).";
      break;
    case BF_ERR_BAD_HANDLE:
      format = "%sbad big file handle (%x).";
      break;
    case BF_ERR_CRITICAL_SECTION:
      format = "%scannot initialize critical section handle (%x).";
      break;
    default:
      break;
  }
  if (format)
    std::snprintf(text, sizeof text, format, prefix, static_cast<unsigned>(detail));
  else
    std::snprintf(text, sizeof text, "%sUndefined error.", prefix);
  return text;
}

// ---- CBigFile ----

CBigFile::CBigFile(uint32_t handleCount) : m_handleCount(handleCount) {
  m_created = host::TimeGetTime();
}

CBigFile::~CBigFile() {
  if (m_open || m_archive) CloseArchiveFile();
  for (size_t h = 1; h < m_slots.size(); ++h) CloseSlot(static_cast<int>(h), m_slots[h]);
  if (m_logFile) std::fclose(m_logFile);
}

// With the slots gone, FindSlot rejects any handle and nothing can be opened until Init makes new
// ones.
void CBigFile::Term() {
  for (size_t h = 1; h < m_slots.size(); ++h) CloseSlot(static_cast<int>(h), m_slots[h]);
  m_slots.clear();
}

int CBigFile::Init(int version) {
  if (!CBigFileBase::Init(version)) return 0;
  for (size_t h = 1; h < m_slots.size(); ++h) CloseSlot(static_cast<int>(h), m_slots[h]);
  m_slots.clear();
  // Slot 0 is never handed out, so a count of 16 serves 15 open files, handles 1 to 15.
  m_slots.resize(m_handleCount);
  return 1;
}

void CBigFile::SetProgressCallback(BigFileProgressCallback callback, int step) {
  m_progress = callback;
  m_progressStep = step;
}

int CBigFile::SetLogFile(const char* path) {
  if (m_logFile) std::fclose(m_logFile);
  m_logFile = nullptr;
  if (!path) return 1;
  m_logFile = std::fopen(path, "wb");
  return m_logFile ? 1 : 0;
}

void CBigFile::Log(const char* format, ...) {
  if (!m_logFile) return;
  char text[kLogLineBytes];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fprintf(m_logFile, "%8d : %s\n", static_cast<int>(host::TimeGetTime() - m_created), text);
}

int CBigFile::CheckArchiveFile(const char* path) {
  if (!path) return SetError(BF_ERR_PARAMETER, 1);
  FILE* f = std::fopen(path, "rb");
  if (!f) return SetError(BF_ERR_OPEN, 0);
  uint8_t header[kBigFileHeaderSize];
  size_t n = std::fread(header, 1, sizeof header, f);
  std::fclose(f);
  if (n != sizeof header) return SetError(BF_ERR_IO, 0);
  return CheckHeader(header);
}

int CBigFile::OpenArchiveFile(const char* path, int flags) {
  if (!path) return SetError(BF_ERR_PARAMETER, 1);
  if (m_open) {
    if (EqualsNoCase(m_archiveName, path)) return 1;
    CloseArchiveFile();
  }
  if (!SetArchiveName(path)) return 0;
  // Each open restores these defaults, so a disk-first setting has to be made after it.
  m_useArchive = 1;
  m_diskFirst = 0;
  m_fileMode = kBigFileBinary;
  m_archive = std::fopen(path, "rb");
  if (!m_archive) {
    m_open = false;
    m_archiveName.clear();
    return SetError(BF_ERR_OPEN, 0);
  }
  // setvbuf must come before any other operation on the stream, so it stays ahead of ReadHeader.
  if (flags & 1) std::setvbuf(m_archive, nullptr, _IONBF, 0);
  struct stat info;
  if (fstat(fileno(m_archive), &info) != 0) return SetError(BF_ERR_IO, 1);
  m_archiveSize = info.st_size;
  if (!ReadHeader()) return 0;
  m_progressCounter = 0;
  // The callback gets -1 at the start, percentages during the load and -2 at the end; a failed
  // load sends no -2.
  if (m_progress) m_progress(-1);
  if (!LoadDirectory(m_root, 0)) {
    FreeDirectory(&m_root);
    return 0;
  }
  if (m_progress) m_progress(-2);
  return 1;
}

// After the 16 signature bytes come four little-endian words: directory count, file count, root
// offset and data base. On success the stream stands at the root directory, where LoadDirectory
// starts reading.
int CBigFile::ReadHeader() {
  SetFileMode(kBigFileBinary);
  uint8_t header[kBigFileHeaderSize];
  if (fseeko(m_archive, 0, SEEK_SET) != 0 ||
      std::fread(header, 1, sizeof header, m_archive) != sizeof header) {
    LogMessage("Erreur( CBigFile \\ OpenArchiveFile ) : en-tete illisible : %s\n",
               m_archiveName.c_str());
    return SetError(BF_ERR_IO, 1);
  }
  if (!CheckHeader(header)) {
    LogMessage("Erreur( CBigFile \\ OpenArchiveFile ) : signature invalide : %s\n",
               m_archiveName.c_str());
    return 0;
  }
  m_directoryCount = host::Le32(header + 16);
  m_fileCount = host::Le32(header + 20);
  m_rootOffset = host::Le32(header + 24);
  m_dataBase = static_cast<int32_t>(host::Le32(header + 28));
  // The root needs at least its 4-byte entry count: in a 1000-byte archive, offset 996 passes and
  // 997 fails.
  if (m_rootOffset < kBigFileHeaderSize || m_rootOffset + int64_t{4} > m_archiveSize) {
    LogMessage("Erreur( CBigFile \\ OpenArchiveFile ) : repertoire hors du fichier : %s\n",
               m_archiveName.c_str());
    return SetError(BF_ERR_INVALID, BF_INVALID_HEADER);
  }
  if (fseeko(m_archive, m_rootOffset, SEEK_SET) != 0) return SetError(BF_ERR_SEEK, 1);
  return 1;
}

// Reads depth first in stream order: a subdirectory's records directly follow its name and flags,
// so nothing may move the stream between the calls. Entries gather in a local list and reach the
// directory only after all checks, so a failure leaves it unchanged.
int CBigFile::LoadDirectory(BigFileDirectory& directory, int depth) {
  auto invalid = [this](int detail, const char* what) {
    LogMessage("Erreur( CBigFile \\ OpenArchiveFile ) : %s : %s\n", what, m_archiveName.c_str());
    return SetError(BF_ERR_INVALID, detail);
  };
  if (depth > kBigFileMaxNesting) return invalid(BF_INVALID_NESTING, "repertoires trop imbriques");
  SetFileMode(kBigFileBinary);
  uint32_t count;
  if (!ReadU32(m_archive, count)) return SetError(BF_ERR_IO, 1);
  int64_t remaining = m_archiveSize - ftello(m_archive);
  // Limits the count to what the rest of the file could hold before anything is read: with 120
  // bytes left, 10 entries pass and 11 do not.
  if (count > remaining / kSmallestEntryBytes)
    return invalid(BF_INVALID_COUNT, "nombre d'entrees trop grand");

  std::vector<BigFileEntry> entries;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length, flags;
    if (!ReadU32(m_archive, length)) return SetError(BF_ERR_IO, 2);
    if (length > kBigFileMaxNameLength) return invalid(BF_INVALID_NAME, "nom trop long");
    char name[kBigFileMaxNameLength + 1] = {};
    if (length && std::fread(name, 1, length, m_archive) != length) return SetError(BF_ERR_IO, 3);
    if (!ReadU32(m_archive, flags)) return SetError(BF_ERR_IO, 4);
    BigFileEntry entry;
    entry.name = name;  // up to its first zero byte
    entry.flags = flags;
    if (flags & kBigFileDirectoryFlag) {
      entry.directory = std::make_unique<BigFileDirectory>();
      entry.directory->parent = &directory;
      // The subdirectory is a heap object, so this pointer and the parent links to it stay valid
      // when its entry moves, here or in the sort.
      BigFileDirectory* sub = entry.directory.get();
      entries.push_back(std::move(entry));
      if (!LoadDirectory(*sub, depth + 1)) return 0;
      continue;
    }
    uint8_t raw[12];
    if (std::fread(raw, 1, sizeof raw, m_archive) != sizeof raw) return SetError(BF_ERR_IO, 5);
    BigFileFileInfo info{host::Le32(raw), host::Le32(raw + 4), host::Le32(raw + 8)};
    int64_t start = m_dataBase + info.offset;
    // A compressed entry's size is its unpacked length, which may exceed the file, so only 4 bytes
    // are required here and Open compares the real length.
    int64_t needed = info.compressed ? 4 : int64_t{info.size};
    // Sizes above INT32_MAX are refused because GetSize and Tell return an int.
    if (info.size > INT32_MAX || start < 0 || start + needed > m_archiveSize)
      return invalid(BF_INVALID_ENTRY_BOUNDS, "entree hors du fichier");
    entry.file = std::make_unique<BigFileFileInfo>(info);
    entries.push_back(std::move(entry));
    // Counts files, not directories: with 200 files and a step of 10, the 50th file reports 50 *
    // 100 / 200 = 25. A header count that is too small gives values above 100.
    if (m_progress && m_progressStep > 0 && ++m_progressCounter % m_progressStep == 0) {
      uint64_t percent =
          m_fileCount ? uint64_t{m_progressCounter} * 100 / m_fileCount : uint64_t{100};
      m_progress(static_cast<int>(std::min<uint64_t>(percent, INT32_MAX)));
    }
  }

  // FindIn's binary search needs this order, and the duplicate check below needs equal names side
  // by side.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const BigFileEntry& a, const BigFileEntry& b) {
                     return CompareNoCase(a.name, b.name) < 0;
                   });
  // A run of names equal but for letter case may hold one directory and one file: directory "Snd"
  // with file "snd" passes, files "a" and "A" fail.
  for (size_t i = 0; i < entries.size();) {
    size_t j = i;
    int directories = 0, files = 0;
    for (; j < entries.size() && EqualsNoCase(entries[j].name, entries[i].name); ++j)
      (entries[j].flags & kBigFileDirectoryFlag ? directories : files)++;
    if (directories > 1 || files > 1) return invalid(BF_INVALID_DUPLICATE, "nom en double");
    i = j;
  }
  directory.entries = std::move(entries);
  return 1;
}

// Closes loose files as well as entries. Handles go first, because they use the archive stream and
// the file records that the base call frees.
int CBigFile::CloseArchiveFile() {
  {
    auto lock = Guard(m_lock);
    for (size_t h = 1; h < m_slots.size(); ++h) CloseSlot(static_cast<int>(h), m_slots[h]);
    if (m_archive) std::fclose(m_archive);
    m_archive = nullptr;
    m_archiveSize = 0;
    m_rememberedPosition = -1;
  }
  return CBigFileBase::CloseArchiveFile();
}

void CBigFile::SetFileMode(int mode) {
  // Text and binary reads deliver the same bytes on this platform; only the mode is kept.
  auto lock = Guard(m_lock);
  m_fileMode = mode;
}

// Returns 0 when all slots are taken. The caller must hold the lock until it has filled the slot,
// or two opens could get the same one.
int CBigFile::FreeSlot() const {
  for (size_t h = 1; h < m_slots.size(); ++h)
    if (!m_slots[h].entry && !m_slots[h].loose) return static_cast<int>(h);
  return 0;
}

CBigFile::Slot* CBigFile::FindSlot(int handle) {
  if (handle <= 0 || static_cast<size_t>(handle) >= m_slots.size()) return nullptr;
  Slot& slot = m_slots[static_cast<size_t>(handle)];
  return slot.entry || slot.loose ? &slot : nullptr;
}

void CBigFile::CloseSlot(int handle, Slot& slot) {
  if (slot.loose) std::fclose(slot.loose);
  slot.loose = nullptr;
  if (slot.entry) {
    Log("Closing file %d ", handle);
    if (slot.entry->compressed) slot.entry->compressed->Close();
    slot.entry.reset();
  }
}

// The disk file is opened before the lock is taken, so it must be closed by hand when no slot is
// free. With reportErrors false, a missing file leaves the last error untouched for the archive
// lookup that follows.
int CBigFile::OpenLoose(const char* path, int* handle, int mode, bool reportErrors) {
  FILE* f = std::fopen(path, mode == kBigFileBinary ? "rb" : "rt");
  if (!f) return reportErrors ? SetError(BF_ERR_OPEN, 0) : 0;
  auto lock = Guard(m_lock);
  int slot = FreeSlot();
  if (!slot) {
    std::fclose(f);
    return 0;
  }
  m_slots[static_cast<size_t>(slot)].loose = f;
  *handle = slot;
  return 1;
}

int CBigFile::Open(const char* path, int* handle, int mode) {
  if (!path) return SetError(BF_ERR_PARAMETER, 1);
  if (!handle) return SetError(BF_ERR_PARAMETER, 2);
  if (!m_useArchive) return OpenLoose(path, handle, mode, true);
  if (m_diskFirst && OpenLoose(path, handle, mode, false)) return 1;

  auto lock = Guard(m_lock);
  *handle = 0;
  if (!m_archive) return 0;
  std::string_view p(path);
  if (p.size() >= 2 && p[1] == ':') p.remove_prefix(2);  // the drive is ignored
  // The folder keeps its trailing separator, so "/a.wav" gives "/" and starts at the root, while
  // "a.wav" gives "" and stays in the current directory.
  size_t sep = p.find_last_of("/\\");
  std::string folder(sep == std::string_view::npos ? std::string_view() : p.substr(0, sep + 1));
  std::string name(sep == std::string_view::npos ? p : p.substr(sep + 1));

  // ChangeDirectory moves the shared current directory, so it is put back whether or not the file
  // is found.
  BigFileDirectory* saved = m_current;
  if (!ChangeDirectory(folder.c_str())) return 0;
  BigFileFileInfo* info = FindFile(name.c_str());
  m_current = saved;
  int slot = info ? FreeSlot() : 0;
  if (!info || !slot) return 0;

  auto record = std::unique_ptr<BigFileHandle>(new (std::nothrow) BigFileHandle());
  if (!record) return SetError(BF_ERR_ALLOC, 0);
  record->fileInfo = info;
  // The position includes the data base and the end does not: base 32, offset 1000 and size 500
  // give 1032 and 1500, and Read adds the base to reach 1532.
  record->position = m_dataBase + info->offset;
  record->end = int64_t{info->offset} + info->size;
  record->mode = mode;
  // The seek below moves the shared stream, so the next plain read must seek again.
  m_rememberedPosition = -1;
  if (info->compressed) {
    if (mode != kBigFileBinary) return SetError(BF_ERR_COMPRESSED_TEXT, 0);
    record->compressedStart = record->position;
    if (fseeko(m_archive, record->position, SEEK_SET) != 0) return SetError(BF_ERR_SEEK, 0);
    record->compressed.reset(new (std::nothrow) CCompressedFile());
    if (!record->compressed) return SetError(BF_ERR_ALLOC, 0);
    if (!record->compressed->OpenRead(m_archive)) return SetError(BF_ERR_COMPRESSED, 0);
    // Read limits itself by the directory's size, so a stream that unpacks to less would fail
    // midway. Length 400 against size 500 is refused, 600 passes.
    if (record->compressed->Length() < static_cast<int64_t>(info->size)) {
      LogMessage("Erreur( CBigFile \\ Open ) : flux compresse plus court que l'entree : %s\n",
                 path);
      return SetError(BF_ERR_COMPRESSED, 1);
    }
  }
  // The slot is filled only after the checks have passed; on the returns above, the record frees
  // itself and the handle stays 0.
  m_slots[static_cast<size_t>(slot)].entry = std::move(record);
  *handle = slot;
  Log("Opening file [%s] in mode %d handle %d\n", path, mode, slot);
  return 1;
}

int CBigFile::Read(int handle, void* buffer, uint32_t count, int* countRead) {
  if (!buffer) return SetError(BF_ERR_PARAMETER, 1);
  if (!countRead) return SetError(BF_ERR_PARAMETER, 2);
  *countRead = 0;
  auto lock = Guard(m_lock);
  Slot* slot = FindSlot(handle);
  if (!slot) return SetError(BF_ERR_BAD_HANDLE, 0);
  if (slot->loose) {
    size_t n = std::fread(buffer, 1, count, slot->loose);
    *countRead = static_cast<int>(n);
    if (std::ferror(slot->loose)) {
      std::clearerr(slot->loose);
      return SetError(BF_ERR_IO, 1);
    }
    return 1;
  }
  BigFileHandle& h = *slot->entry;
  Log("Reading %d bytes of file %d", static_cast<int>(count), handle);
  int64_t end = m_dataBase + h.end;
  int64_t want = count;
  // The end is flagged when a read asks for more than is left, not when it takes the last byte. In
  // a 500-byte entry, a first read of 500 leaves the flag clear; a following read of 1 sets it and
  // delivers nothing.
  if (h.position + want > end) {
    h.endReached = 1;
    want = std::max<int64_t>(0, end - h.position);
  }
  if (h.compressed) {
    int delivered = 0;
    int ok = h.compressed->Read(buffer, static_cast<int>(want), &delivered);
    // For a compressed entry the position counts unpacked bytes from the entry's start, so it is
    // no place in the archive file.
    h.position += delivered;
    *countRead = delivered;
    if (!ok || delivered < want) {
      LogMessage("Erreur( CBigFile \\ Read ) : flux compresse endommage (fichier %d)\n", handle);
      return SetError(BF_ERR_COMPRESSED, 0);
    }
    return 1;
  }
  SetFileMode(h.mode);
  // The seek is skipped when the stream is known to stand here already, as when one entry is read
  // piece by piece; a plain read of another entry changes the remembered position.
  if (h.position != m_rememberedPosition && fseeko(m_archive, h.position, SEEK_SET) != 0) {
    m_rememberedPosition = -1;
    return SetError(BF_ERR_SEEK, 0);
  }
  size_t n = want ? std::fread(buffer, 1, static_cast<size_t>(want), m_archive) : 0;
  h.position += static_cast<int64_t>(n);
  m_rememberedPosition = h.position;
  *countRead = static_cast<int>(n);
  // The request was already cut to the entry's end, so fewer bytes mean a failed read or a
  // truncated archive, not a normal end.
  if (std::ferror(m_archive) || static_cast<int64_t>(n) < want) {
    std::clearerr(m_archive);
    m_rememberedPosition = -1;
    LogMessage("Erreur( CBigFile \\ Read ) : lecture courte dans %s\n", m_archiveName.c_str());
    return SetError(BF_ERR_IO, 0);
  }
  return 1;
}

// For a compressed entry this is the unpacked size. A loose file is measured at the time of the
// call and capped at INT32_MAX; failure gives -1, since 0 is a valid size.
int CBigFile::GetSize(int handle) {
  auto lock = Guard(m_lock);
  Slot* slot = FindSlot(handle);
  if (!slot) {
    SetError(BF_ERR_BAD_HANDLE, 0);
    return -1;
  }
  if (slot->loose) {
    struct stat info;
    if (std::fflush(slot->loose) != 0 || fstat(fileno(slot->loose), &info) != 0) return -1;
    return static_cast<int>(std::min<int64_t>(info.st_size, INT32_MAX));
  }
  return static_cast<int>(slot->entry->fileInfo->size);
}

int CBigFile::Tell(int handle) {
  auto lock = Guard(m_lock);
  Slot* slot = FindSlot(handle);
  if (!slot) {
    SetError(BF_ERR_BAD_HANDLE, 0);
    return -1;
  }
  if (slot->loose) return static_cast<int>(std::ftell(slot->loose));
  const BigFileHandle& h = *slot->entry;
  // Relative to the entry: position 1132 with base 32 and offset 1000 gives 100.
  return static_cast<int>(h.position - m_dataBase - h.fileInfo->offset);
}

int CBigFile::Seek(int handle, int offset, int origin) {
  auto lock = Guard(m_lock);
  Slot* slot = FindSlot(handle);
  if (!slot) return SetError(BF_ERR_BAD_HANDLE, 0);
  if (slot->loose) {
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) return 0;
    return std::fseek(slot->loose, offset, kWhence[origin]) == 0 ? 1 : 0;
  }
  BigFileHandle& h = *slot->entry;
  int64_t start = m_dataBase + h.fileInfo->offset;
  int64_t size = h.fileInfo->size;
  int64_t target;
  switch (origin) {
    case 0:
      target = start + offset;
      break;
    case 1:
      target = h.position + offset;
      break;
    case 2:
      // From the end, the offset counts backwards: size 500 and offset 100 land on byte 400, and a
      // negative offset is refused below.
      target = start + size - offset;
      break;
    default:
      target = start;
      break;
  }
  // The end itself is a valid target. Anything outside the entry returns 0, with the position and
  // the last error unchanged.
  if (target < start || target > start + size) return 0;
  if (h.compressed) {
    // The difference is an offset into the unpacked data, not into the archive.
    if (h.compressed->Seek(static_cast<int>(target - h.compressedStart), 0) < 0)
      return SetError(BF_ERR_COMPRESSED, 0);
  } else {
    if (fseeko(m_archive, target, SEEK_SET) != 0) {
      m_rememberedPosition = -1;
      return 0;
    }
    m_rememberedPosition = target;
  }
  h.position = target;
  h.endReached = 0;
  return 1;
}

// A bad handle also returns 0, the same as an entry not at its end; only the error code tells them
// apart.
int CBigFile::IsEof(int handle) {
  auto lock = Guard(m_lock);
  Slot* slot = FindSlot(handle);
  if (!slot) return SetError(BF_ERR_BAD_HANDLE, 0);
  if (slot->loose) return std::feof(slot->loose) ? 1 : 0;
  return slot->entry->endReached;
}

// The number becomes free at once and the next open may hand it out again, so a kept handle could
// then name another file.
int CBigFile::Close(int handle) {
  auto lock = Guard(m_lock);
  Slot* slot = FindSlot(handle);
  if (!slot) return SetError(BF_ERR_BAD_HANDLE, 0);
  CloseSlot(handle, *slot);
  return 1;
}

// Refuses any write, to loose files as well, reporting 0 bytes and setting no error code.
int CBigFile::Write(int, const void*, uint32_t, int* countWritten) {
  if (countWritten) *countWritten = 0;
  return 0;
}

}  // namespace Vorngen
