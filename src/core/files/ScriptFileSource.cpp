// The script manager's source of script files: the engine's file manager.
#include "core/files/ScriptFileSource.h"

#include <algorithm>
#include <cstdio>

#include "host/Paths.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// Reads whole script files into a string for the script manager, either by name through the file
// manager or from the disk by a developer path. Both readers append chunks of 64 KiB and stop at
// the same size cap, which a shared helper logs. After a failure in mid-read the string can hold
// part of the file, so the caller must go by the returned value.
void TooBig(const char* operation, const char* name) {
  LogMessage("Erreur ( CScriptFileSource \\ %s ) : script %s trop grand (plus de %u octets) !\n",
             operation, name, static_cast<unsigned>(CScriptFileSource::kMaxScriptBytes));
}

}  // namespace

bool CScriptFileSource::ReadFile(const char* name, std::string& bytes) {
  FileHandle handle = 0;
  if (!name || !m_files.Open(handle, name, "rb")) return false;
  bytes.clear();
  char buffer[65536];
  bool ok = true;
  for (;;) {
    int n = m_files.Read(handle, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      ok = false;
      break;
    }
    // Tested before the append, so the string never passes the cap; a file of exactly 16 MiB is
    // still accepted.
    if (bytes.size() + static_cast<size_t>(n) > kMaxScriptBytes) {
      TooBig("ReadFile", name);
      ok = false;
      break;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  m_files.Close(handle);
  return ok;
}

bool CScriptFileSource::ReadDiskFile(const char* path, std::string& bytes) {
  if (!path) return false;
  std::string full = path;
  std::string root = m_files.GetRoot();
  std::string hostPath;
  bool resolved;
  // A root with a colon in second place, such as "C:\game\", goes to the other branch with the
  // path whole, as does a path that does not begin with the root.
  if (!root.empty() && full.compare(0, root.size(), root) == 0 &&
      !(root.size() > 1 && root[1] == ':')) {
    std::replace(root.begin(), root.end(), '\\', '/');
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // The length comes from GetRoot() again because the local root may have lost its trailing
    // slashes: for "data\" the name starts at 5, though the trimmed root has 4 characters.
    resolved = host::ResolveDataPath(root, full.substr(m_files.GetRoot().size()), hostPath);
  } else {
    resolved = host::ResolveDataPath("", full, hostPath);  // a drive name
  }
  if (!resolved) return false;
  FILE* f = std::fopen(hostPath.c_str(), "rb");
  if (!f) return false;
  bytes.clear();
  char buffer[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    if (bytes.size() + n > kMaxScriptBytes) {
      TooBig("ReadDiskFile", path);
      ok = false;
      break;
    }
    bytes.append(buffer, n);
  }
  // fread gives 0 both at the end of the file and on an error; only ferror tells them apart.
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  return ok;
}

}  // namespace Vorngen
