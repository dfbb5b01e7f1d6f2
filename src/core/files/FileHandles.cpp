// File manager's open-file table (handles, reads, writes, closes) and its input streams.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <new>

#include "core/files/ArchiveStream.h"
#include "core/files/BigFile.h"
#include "core/files/FileManager.h"
#include "host/CodePage.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// Strings up to this length are read without measuring the bytes left first.
constexpr int32_t kShortString = 4096;

// A folder or a missing path gives false, so OpenLooseStream moves on to its next candidate.
bool IsRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// Reserves an empty record under a fresh number before any file is looked up; 0 means that no
// memory was left for the record. With the counter at 5 and handles 5 and 6 open, the result is 7
// and the counter becomes 8.
FileHandle CFileManager::AllocHandle() {
  CScopedLock lock(m_lock);
  std::unique_ptr<OpenFileRecord> record(new (std::nothrow) OpenFileRecord());
  if (!record) return 0;
  // After the counter wraps, 0 and handles still open are passed over.
  FileHandle handle = m_nextHandle;
  while (handle == 0 || m_openFiles.count(handle)) ++handle;
  m_nextHandle = handle + 1;
  m_openFiles.emplace(handle, std::move(record));
  return handle;
}

// The table keeps ownership of the record, and the pointer dies when the handle is erased.
OpenFileRecord* CFileManager::RecordOf(FileHandle handle) {
  auto it = m_openFiles.find(handle);
  return it == m_openFiles.end() ? nullptr : it->second.get();
}

OpenFileRecord* CFileManager::FindOpenFile(FileHandle handle) {
  CScopedLock lock(m_lock);
  return RecordOf(handle);
}

// The lock is held for the whole read, so a Close on another thread cannot free the record
// halfway. A count below 1 or a null buffer gives 0 before the handle is looked at, even for an
// unknown one.
int CFileManager::Read(FileHandle handle, void* buffer, int count) {
  if (count <= 0 || !buffer) return 0;
  CScopedLock lock(m_lock);
  OpenFileRecord* found = RecordOf(handle);
  if (!found) return -1;
  OpenFileRecord& record = *found;
  if (record.file) {
    size_t n = std::fread(buffer, 1, static_cast<size_t>(count), record.file);
    // An error counts only when no byte arrived; a partial read returns its bytes. The flag is
    // cleared so that a later read is not judged by this failure.
    if (n == 0 && std::ferror(record.file)) {
      std::clearerr(record.file);
      return -1;
    }
    return static_cast<int>(n);
  }
  if (record.archive) {
    int n = 0;
    if (!record.archive->Read(record.entryHandle, buffer, static_cast<uint32_t>(count), &n))
      return -1;
    return n;
  }
  // Reached by a record with neither file nor archive: one emptied by CloseAllExcept, or one whose
  // lookup has not filled it yet.
  LogMessage("Erreur( CFileManager \\ Read ) : le fichier %u a ete ferme\n", handle);
  return -1;
}

// The length is read in the host's byte order. On failure `out` keeps its old value, but the file
// position may already have moved past the length or further.
bool CFileManager::ReadString(FileHandle handle, std::string& out) {
  int32_t length = 0;
  if (Read(handle, &length, 4) != 4) return false;
  if (length < 1) {
    out.clear();
    return true;
  }
  // A damaged length is refused before memory is reserved for it. With 5000 bytes in the file and
  // the position at 100, 4900 passes and 4901 fails. The two tests before the subtraction keep it
  // from going negative.
  if (length > kShortString) {
    const int at = Tell(handle);
    const int size = GetSize(handle);
    if (at < 0 || size < at || length > size - at) return false;
  }
  std::string bytes(static_cast<size_t>(length), '\0');
  if (Read(handle, bytes.data(), length) != length) return false;
  out = std::move(bytes);
  return true;
}

// An empty record gives -1, while an archive entry or a null buffer gives 0. A short write returns
// the smaller count as it is.
int CFileManager::Write(FileHandle handle, const void* buffer, int count) {
  if (count <= 0) return 0;
  CScopedLock lock(m_lock);
  OpenFileRecord* record = RecordOf(handle);
  if (!record || record->IsEmpty()) return -1;
  if (!buffer || !record->file) return 0;
  // Set before writing, so that GetSize stops using its stored size and flushes first, even if
  // only part of the data went out.
  record->written = true;
  return static_cast<int>(std::fwrite(buffer, 1, static_cast<size_t>(count), record->file));
}

// fputc keeps the low 8 bits, so 0x141 writes the byte 0x41.
bool CFileManager::PutChar(FileHandle handle, int character) {
  CScopedLock lock(m_lock);
  OpenFileRecord* record = RecordOf(handle);
  if (!record || !record->file) return false;
  record->written = true;
  return std::fputc(character, record->file) != EOF;
}

bool CFileManager::Seek(FileHandle handle, int offset, int origin) {
  if (origin < 0 || origin > 2) return false;
  CScopedLock lock(m_lock);
  OpenFileRecord* record = RecordOf(handle);
  if (!record) return false;
  if (record->file) {
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    return std::fseek(record->file, offset, kWhence[origin]) == 0;
  }
  if (!record->archive) return false;
  // The archive counts back from the end of an entry.
  if (origin == 2) {
    // INT_MIN has no positive counterpart in an int, so it is refused before the sign changes. An
    // offset of -10 from the end reaches the archive as 10.
    if (offset == INT_MIN) return false;
    offset = -offset;
  }
  return record->archive->Seek(record->entryHandle, offset, origin) != 0;
}

int CFileManager::Tell(FileHandle handle) {
  CScopedLock lock(m_lock);
  OpenFileRecord* record = RecordOf(handle);
  if (!record) return -1;
  if (record->file) {
    const long at = std::ftell(record->file);
    // Positions beyond INT_MAX do not fit the result and count as failures.
    return at < 0 || at > INT_MAX ? -1 : static_cast<int>(at);
  }
  return record->archive ? record->archive->Tell(record->entryHandle) : -1;
}

int CFileManager::GetSize(FileHandle handle) {
  CScopedLock lock(m_lock);
  OpenFileRecord* record = RecordOf(handle);
  if (!record) return -1;
  if (record->file) {
    // Measured without moving the stream, which would throw its read buffer away; written
    // bytes are flushed first so that they count.
    FILE* f = record->file;
    // The stored size holds only while nothing was written through this handle. `written` is not
    // cleared again, so after the first write each call flushes and measures anew.
    if (record->size >= 0 && !record->written) return record->size;
    struct stat info;
    if ((record->written && std::fflush(f) != 0) || fstat(fileno(f), &info) != 0) return -1;
    if (info.st_size < 0 || info.st_size > INT_MAX) return -1;
    if (!record->written) record->size = static_cast<int>(info.st_size);
    return static_cast<int>(info.st_size);
  }
  return record->archive ? record->archive->GetSize(record->entryHandle) : -1;
}

// Leaves the record in place but empty, so a second call does nothing. The callers hold m_lock.
void CFileManager::CloseRecord(OpenFileRecord& record) {
  if (record.file) std::fclose(record.file);
  record.file = nullptr;
  // The entry is closed before the reference is dropped, since that reference may be the last one
  // keeping the archive alive.
  if (record.archive) record.archive->Close(record.entryHandle);
  record.archive.reset();
  record.entryHandle = -1;
}

void CFileManager::Close(FileHandle handle) {
  CScopedLock lock(m_lock);
  auto it = m_openFiles.find(handle);
  if (it == m_openFiles.end()) return;
  if (it->second) CloseRecord(*it->second);
  m_openFiles.erase(it);
}

// The emptied records stay in the table, so their numbers are not handed out again until Close
// removes them. Passing 0 spares no file, because 0 is not a valid handle.
void CFileManager::CloseAllExcept(FileHandle keep) {
  CScopedLock lock(m_lock);
  for (auto& [handle, record] : m_openFiles)
    if (handle != keep && record) CloseRecord(*record);
}

// Tries the candidate folders in order and returns the first file that opens; the caller owns the
// stream.
std::istream* CFileManager::OpenLooseStream(Base base, int disc, const std::string& name,
                                            std::ios_base::openmode mode) const {
  for (const std::string& candidate : LooseCandidates(name)) {
    std::string path;
    if (!ResolveUnder(base, disc, candidate, path, true) || !IsRegularFile(path)) continue;
    std::unique_ptr<std::ifstream> stream(new (std::nothrow) std::ifstream());
    if (!stream) return nullptr;
    stream->open(path, mode | std::ios_base::in);
    if (stream->is_open()) return stream.release();
  }
  return nullptr;
}

std::istream* CFileManager::OpenArchiveStream(const std::shared_ptr<CBigFile>& archive,
                                              const std::string& entry,
                                              std::ios_base::openmode mode) const {
  std::unique_ptr<CArchiveStreamBuf> buffer(new (std::nothrow) CArchiveStreamBuf(archive));
  if (!buffer || !buffer->open(entry.c_str(), mode)) return nullptr;
  return new (std::nothrow) CArchiveIStream(std::move(buffer));
}

// Follows the same route as OpenInto, but the stream gets no entry in the open-file table, so
// CloseAllExcept does not touch it.
std::istream* CFileManager::OpenStream(const char* name, std::ios_base::openmode mode) {
  if (!name) return nullptr;
  if (m_devMode) return OpenLooseStream(Base::Root, 0, name, mode);
  if (!m_mediaCallback) return nullptr;
  if (std::char_traits<char>::length(name) > kMaxDataName) return nullptr;
  std::string key = ToUpper1252(name);  // slashes stay: the key is looked up as written
  const InstallEntry* install = FindInstallEntry(key);
  if (!install || install->locations.empty()) return nullptr;
  int location = ChooseLocation(*install, true);
  if (location == kLocationPatch) {
    if (!OpenPatchArchive()) return nullptr;
    return OpenArchiveStream(m_patch, key, mode);
  }
  if (!install->archived) {
    if (location == kLocationHardDisk) return OpenLooseStream(Base::Root, 0, name, mode);
    // With no handle of its own to spare it passes 0, so if the disc's drive is not yet known all
    // open handles are emptied before the disc is asked for.
    if (!AskForDisc(location, 0)) return nullptr;
    return OpenLooseStream(Base::Disc, location, name, mode);
  }
  if (location == kLocationHardDisk) return nullptr;
  for (const std::string& archiveName : ArchiveCandidates()) {
    bool stop = false;
    std::shared_ptr<CBigFile> archive = ArchiveFor(location, archiveName, stop, 0);
    if (stop) return nullptr;
    // Null without `stop` means that this disc does not declare the archive, so the next name is
    // tried.
    if (!archive) continue;
    if (std::istream* stream = OpenArchiveStream(archive, key, mode)) return stream;
  }
  return nullptr;
}

bool CFileManager::CloseStream(std::istream* stream) {
  if (!stream) return false;
  delete stream;
  return true;
}

}  // namespace Vorngen
