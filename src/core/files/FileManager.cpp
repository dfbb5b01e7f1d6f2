// File manager: configuration, candidate folders and archives, the choice of a location, and
// the lookups of Open and Locate.
#include "core/files/FileManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>

#include "core/files/BigFile.h"
#include "host/CodePage.h"
#include "host/Paths.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// The position in this table is the language index, shared with kArchivePrefixes: index 1 is "UK\"
// here and "loc_UK" there. Both tables must keep the same order, and the bound of 8 in the lookups
// must follow their length.
const char* const kLanguageFolders[] = {"FR\\", "UK\\", "US\\", "RU\\", "JP\\",
                                        "GE\\", "IT\\", "SP\\", "HU\\"};
const char* const kArchivePrefixes[] = {"loc_FR", "loc_UK", "loc_US", "loc_RU", "loc_JP",
                                        "loc_GE", "loc_IT", "loc_SP", "loc_HU"};
// Indexed by QualityIndex, in step with kArchiveSuffixes.
const char* const kQualityFolders[] = {"CMN\\", "LOW\\", "MED\\", "HIG\\"};
const char* const kArchiveSuffixes[] = {"cmn", "low", "med", "hig"};
// Folders under the root for archives copied from a disc, by zero-based disc index.
const char* const kDiscFolders[] = {"cd1\\", "cd2\\", "cd3\\"};
constexpr char kLocFolder[] = "LOC\\";
constexpr char kCommonFolder[] = "CMN\\";
constexpr char kPatchArchive[] = "patch.bf";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// True for "D:\GAME\", false for "/games/"; ResolveUnder uses it to tell a drive name from a host
// folder.
bool HasDrivePrefix(const std::string& s) {
  return s.size() >= 2 && s[1] == ':' &&
         ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Only the first letter counts, so "r+" is treated as reading and needs an existing file.
bool IsWriteMode(const char* mode) { return mode[0] == 'w' || mode[0] == 'a'; }

}  // namespace

// An index such as -1 or 9 gives "CMN\".
const char* LanguageFolderName(int language) {
  return language >= 0 && language <= 8 ? kLanguageFolders[language] : kCommonFolder;
}

const char* ArchivePrefixName(int language) {
  return language >= 0 && language <= 8 ? kArchivePrefixes[language] : "cmn";
}

const char* QualityFolderName(int quality) {
  return quality >= 0 && quality <= 3 ? kQualityFolders[quality] : kCommonFolder;
}

const char* ArchiveSuffixName(int quality) {
  return quality >= 0 && quality <= 3 ? kArchiveSuffixes[quality] : "cmn";
}

CFileManager::CFileManager() = default;

CFileManager::~CFileManager() { Reset(); }

// "/games/x" is stored with a backslash at its end, and an empty path becomes a single backslash.
// ResolveUnder converts these separators for host folders.
void CFileManager::SetRoot(const char* path) {
  if (!path) return;
  m_root = path;
  if (m_root.empty() || !IsSeparator(m_root.back())) m_root += '\\';
}

void CFileManager::SetDataFolder(const char* folder) {
  if (!folder) return;
  m_dataFolder = folder;
  if (m_dataFolder.empty() || !IsSeparator(m_dataFolder.back())) m_dataFolder += '\\';
}

// A null callback is ignored, so the stored one is removed only by Reset.
void CFileManager::SetMediaCallback(MediaMissingCallback callback, void* user) {
  if (!callback) return;
  m_mediaCallback = callback;
  m_mediaUser = user;
}

// The disc counts from 1 here but from 0 in GetDiscDrive: disc 2 is stored at index 1. The drive
// counts from A, so 3 means D.
void CFileManager::SetDiscDrive(uint8_t disc, uint8_t drive) {
  if (disc < 1 || disc > kDiscCount) return;
  // One drive holds one disc at a time, so the earlier holder is cleared before the new disc is
  // recorded.
  for (uint8_t& d : m_drives)
    if (d == drive) d = kNoDrive;
  m_drives[disc - 1] = drive;
}

uint8_t CFileManager::GetDiscDrive(int discIndex) const {
  return discIndex >= 0 && discIndex < kDiscCount ? m_drives[discIndex] : kNoDrive;
}

const InstallEntry* CFileManager::FindInstallEntry(const std::string& key) const {
  auto it = m_install.find(key);
  return it == m_install.end() ? nullptr : &it->second;
}

std::vector<std::string> CFileManager::LooseCandidates(const std::string& name) const {
  std::string language = GetLanguageFolder();
  std::string quality = GetQualityFolder();
  // The last item needs an explicit std::string, because two character arrays cannot be joined
  // with +.
  return {kLocFolder + language + quality + name, kLocFolder + language + kCommonFolder + name,
          kCommonFolder + quality + name, std::string(kCommonFolder) + kCommonFolder + name};
}

// Same order as the loose folders: language 0 and quality 2 give loc_FR_med.bf, loc_FR_cmn.bf,
// cmn_med.bf and cmn_cmn.bf.
std::vector<std::string> CFileManager::ArchiveCandidates() const {
  std::string prefix = ArchivePrefixName(m_language);
  std::string suffix = ArchiveSuffixName(m_quality);
  return {prefix + "_" + suffix + ".bf", prefix + "_cmn.bf", "cmn_" + suffix + ".bf", "cmn_cmn.bf"};
}

// Drive 3 with the data folder "DATA\" gives "D:\DATA\". The disc must have a recorded drive,
// since kNoDrive does not map to a letter; callers check this first.
std::string CFileManager::DiscBase(int disc) const {
  return std::string(1, static_cast<char>('A' + m_drives[disc])) + ":\\" + m_dataFolder;
}

// Disc paths and roots with a drive letter go to the resolver as one full name with an empty root.
// A host folder is passed apart from the relative name. `disc` is ignored for Base::Root.
bool CFileManager::ResolveUnder(Base base, int disc, const std::string& relative, std::string& out,
                                bool mustExist) const {
  if (base == Base::Disc)
    return host::ResolveDataPath("", DiscBase(disc) + relative, out, mustExist);
  if (HasDrivePrefix(m_root)) return host::ResolveDataPath("", m_root + relative, out, mustExist);
  // Works on a copy with forward slashes and no trailing one, but keeps a lone "/" so that the
  // file system root does not become empty.
  std::string root = m_root;
  std::replace(root.begin(), root.end(), '\\', '/');
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return host::ResolveDataPath(root, relative, out, mustExist);
}

// For reading, the first existing regular file that opens wins. For writing, nothing needs to
// exist, so the file goes to the first candidate that resolves and can be opened.
FILE* CFileManager::OpenLoose(Base base, int disc, const std::string& name,
                              const char* mode) const {
  bool writing = IsWriteMode(mode);
  for (const std::string& candidate : LooseCandidates(name)) {
    std::string path;
    if (!ResolveUnder(base, disc, candidate, path, !writing)) continue;
    if (!writing && !IsRegularFile(path)) continue;
    if (FILE* f = std::fopen(path.c_str(), mode)) return f;
  }
  return nullptr;
}

// Searches from the last declared location to the first, so later declarations win. With {0, 255,
// 1} and no drive for index 1, the result is 255. The list must not be empty.
int CFileManager::ChooseLocation(const InstallEntry& entry, bool allowPatch) const {
  for (auto it = entry.locations.rbegin(); it != entry.locations.rend(); ++it) {
    uint8_t location = *it;
    if (location == kLocationHardDisk) return location;
    if (location == kLocationPatch && allowPatch) return location;
    if (location < kDiscCount && m_drives[location] != kNoDrive) return location;
  }
  // Nothing is reachable now, so the first declaration is returned and the caller must ask for
  // that disc or refuse it.
  return entry.locations.front();
}

// `disc` is an index from 0 to 2. A known drive returns at once; otherwise all handles but `keep`
// are emptied before the callback runs.
bool CFileManager::AskForDisc(int disc, FileHandle keep) {
  if (m_drives[disc] != kNoDrive) return true;
  CloseAllExcept(keep);
  if (!m_mediaCallback || !m_mediaCallback(disc, m_mediaUser)) return false;
  // A true answer is not enough: the callback must also have recorded the drive, which DiscBase
  // needs to build a path.
  return m_drives[disc] != kNoDrive;
}

// A failure at any step destroys the half-opened archive and gives null.
std::unique_ptr<CBigFile> CFileManager::OpenArchive(const char* path) {
  if (!path) return nullptr;
  std::unique_ptr<CBigFile> archive(new (std::nothrow) CBigFile(kBigFileDefaultHandles));
  if (!archive || !archive->Init(kBigFileLibraryVersion)) return nullptr;
  if (!IsRegularFile(path) || !archive->OpenArchiveFile(path, 0)) return nullptr;
  return archive;
}

// The archive is kept after the first success. A failure is not remembered, so the next call tries
// again.
bool CFileManager::OpenPatchArchive() {
  if (m_patch) return true;
  std::string path;
  std::string relative = kLocFolder + std::string(GetLanguageFolder()) + kPatchArchive;
  if (!ResolveUnder(Base::Root, 0, relative, path, true)) return false;
  m_patch = OpenArchive(path.c_str());
  return m_patch != nullptr;
}

// The archive of that name on the disc: declared, reachable and open. `stop` tells the caller
// that the lookup must end (the disc was refused, or the archive did not open).
std::shared_ptr<CBigFile> CFileManager::ArchiveFor(int disc, const std::string& archiveName,
                                                   bool& stop, FileHandle keep) {
  stop = false;
  auto it = m_archives[disc].find(archiveName);
  // Not declared on this disc: null with `stop` still false lets the caller try its next name.
  if (it == m_archives[disc].end()) return nullptr;
  ArchiveEntry& entry = it->second;
  if (entry.archive) return entry.archive;
  std::string path;
  bool found;
  // An installed archive is read from the root without asking for a disc; for index 1 the path
  // starts with "cd2\".
  if (entry.installed) {
    found = ResolveUnder(Base::Root, 0, kDiscFolders[disc] + archiveName, path, true);
  } else {
    if (!AskForDisc(disc, keep)) {
      stop = true;
      return nullptr;
    }
    found = ResolveUnder(Base::Disc, disc, archiveName, path, true);
  }
  if (found) entry.archive = OpenArchive(path.c_str());
  if (!entry.archive) {
    LogMessage("Erreur( CFileManager \\ Open ) : archive illisible : %s\n", archiveName.c_str());
    stop = true;
  }
  return entry.archive;
}

// The handle exists before the lookup so that AskForDisc can spare it while emptying the others.
// After a false result its record is gone, and the number must not be used.
bool CFileManager::Open(FileHandle& handle, const char* name, const char* mode) {
  if (!name || !mode) return false;
  handle = AllocHandle();
  if (!handle) return false;
  if (OpenInto(handle, name, mode)) return true;
  CScopedLock lock(m_lock);
  // Looked up again, because a nested call may already have closed the handle.
  auto it = m_openFiles.find(handle);
  if (it != m_openFiles.end()) {
    CloseRecord(*it->second);
    m_openFiles.erase(it);
  }
  return false;
}

bool CFileManager::OpenInto(FileHandle handle, const char* name, const char* mode) {
  // Moves the opened file or entry into the reserved record. The lock is taken only here, so the
  // lookup and the media callback run without it.
  auto fill = [this, handle](FILE* file, std::shared_ptr<CBigFile> archive, int entry) {
    CScopedLock lock(m_lock);
    auto it = m_openFiles.find(handle);
    if (it == m_openFiles.end()) {  // closed meanwhile by a nested call
      if (file) std::fclose(file);
      if (archive) archive->Close(entry);
      return false;
    }
    it->second->file = file;
    it->second->archive = std::move(archive);
    it->second->entryHandle = entry;
    return true;
  };
  if (m_devMode) {
    FILE* f = OpenLoose(Base::Root, 0, name, mode);
    return f && fill(f, nullptr, -1);
  }
  if (!m_mediaCallback) return false;
  if (std::char_traits<char>::length(name) > kMaxDataName) return false;
  std::string entryName = ToUpper1252(name);
  std::string key = entryName;
  // The install list is searched with backslashes, while the archive gets the slashes as given:
  // "a/b.txt" becomes the key "A\B.TXT" and the entry name "A/B.TXT".
  std::replace(key.begin(), key.end(), '/', '\\');
  const InstallEntry* install = FindInstallEntry(key);
  if (!install || install->locations.empty()) return false;
  int location = ChooseLocation(*install, true);

  if (location == kLocationPatch) {
    if (!OpenPatchArchive()) return false;
    int entry = -1;
    // `mode` plays no part for archive entries; it matters only for loose files.
    if (!m_patch->Open(entryName.c_str(), &entry, kBigFileBinary)) return false;
    return fill(nullptr, m_patch, entry);
  }
  if (!install->archived) {
    if (location == kLocationHardDisk) {
      FILE* f = OpenLoose(Base::Root, 0, name, mode);
      return f && fill(f, nullptr, -1);
    }
    if (!AskForDisc(location, handle)) return false;
    FILE* f = OpenLoose(Base::Disc, location, name, mode);
    return f && fill(f, nullptr, -1);
  }
  if (location == kLocationHardDisk) return false;
  // An archive that lacks the entry leads on to the next name, but a refused disc or an unreadable
  // archive ends the search.
  for (const std::string& archiveName : ArchiveCandidates()) {
    bool stop = false;
    std::shared_ptr<CBigFile> archive = ArchiveFor(location, archiveName, stop, handle);
    if (stop) return false;
    if (!archive) continue;
    int entry = -1;
    if (archive->Open(entryName.c_str(), &entry, kBigFileBinary))
      return fill(nullptr, archive, entry);
  }
  return false;
}

bool CFileManager::ResolveRootPath(const char* name, std::string& path) const {
  return name != nullptr && ResolveUnder(Base::Root, 0, name, path, false);
}

// `path` may change even when the result is false, so callers must go by the return value.
bool CFileManager::Locate(std::string& path, const char* name) {
  if (!name) return false;
  auto firstExisting = [this, &path, name](Base base, int disc) {
    for (const std::string& candidate : LooseCandidates(name)) {
      if (ResolveUnder(base, disc, candidate, path, true) && IsRegularFile(path)) return true;
      ResolveUnder(base, disc, candidate, path, false);
    }
    return false;
  };
  if (m_devMode) return firstExisting(Base::Root, 0);
  if (std::char_traits<char>::length(name) > kMaxDataName) return false;
  const InstallEntry* install = FindInstallEntry(ToUpper1252(name));
  if (!install || install->locations.empty()) return false;
  // The patch is passed over because its entries have no host path of their own.
  int location = ChooseLocation(*install, false);
  if (install->archived) return false;
  if (location == kLocationHardDisk) return firstExisting(Base::Root, 0);
  // Also turns away kLocationPatch, which ChooseLocation can still return when it is the first one
  // declared.
  if (location >= kDiscCount || m_drives[location] == kNoDrive) return false;
  // The drive is recorded: the owner checks that the disc is in it, once.
  if (!m_mediaCallback || !m_mediaCallback(location, m_mediaUser)) return false;
  // The callback may have given this drive to another disc, which clears the record here.
  if (m_drives[location] == kNoDrive) return false;
  return firstExisting(Base::Disc, location);
}

// Without the callback, Open and OpenStream fail outside development mode until a new one is set.
// The root, language and quality stay.
void CFileManager::Reset() {
  m_mediaCallback = nullptr;
  for (uint8_t& d : m_drives) d = kNoDrive;
  {
    CScopedLock lock(m_lock);
    // Numbering starts over, so handles kept from before must be dropped: an old 1 would name the
    // next file opened.
    m_nextHandle = 1;
    // OpenFileRecord does not close its FILE itself, so each record is closed before the table is
    // cleared.
    for (auto& [handle, record] : m_openFiles) CloseRecord(*record);
    m_openFiles.clear();
  }
  m_install.clear();
  // Archives still read by live streams stay alive with them and close with the last one.
  for (auto& table : m_archives) table.clear();
  m_patch.reset();
}

}  // namespace Vorngen
