// Data-name resolution: drive folders, safety checks and case-insensitive lookups over cached
// directory listings.
#include "host/Paths.h"

#include <dirent.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/CodePage.h"

namespace host {
namespace {

// Turns data names with either kind of slash, an optional drive letter and any letter case into
// paths as they are spelled on disk. ResolveDataPath refuses names that fail IsSafeDataName, picks
// the root or drive folder, then matches one component at a time against that folder's listing.
// Listings stay cached until a refresh or FlushPathCache, and share g_mutex with the drive table.
// A cached listing is not changed, only replaced, so a lookup can finish on the old one through
// its shared_ptr.
struct Listing {
  bool valid = false;  // false when the folder could not be read
  std::unordered_set<std::string> exact;
  std::unordered_map<std::string, std::string> byUpper;  // first name in byte order per key
};

std::mutex g_mutex;
std::map<char, std::string> g_drives;
std::unordered_map<std::string, std::shared_ptr<const Listing>> g_listings;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrivePrefix(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return false;
  char c = name[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::vector<std::string_view> SplitComponents(std::string_view name) {
  // The parts are views into name, so its characters must outlive them.
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Runs one step past the end to close the last part. Empty parts and "." are dropped: "a\.\b//c"
  // gives a, b, c.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || IsSeparator(name[i])) {
      std::string_view part = name.substr(start, i - start);
      if (!part.empty() && part != ".") parts.push_back(part);
      start = i + 1;
    }
  }
  return parts;
}

std::shared_ptr<const Listing> ReadListing(const std::string& folder) {
  auto listing = std::make_shared<Listing>();
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  // A folder that cannot be opened yields an empty listing, which is cached like any other.
  if (!dir) return listing;
  listing->valid = true;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string upper = ToUpper1252(name);
    // readdir promises no order, so the smallest name wins to keep the result stable: of "data"
    // and "Data" it is "Data".
    auto it = listing->byUpper.find(upper);
    if (it == listing->byUpper.end())
      listing->byUpper.emplace(std::move(upper), name);
    else if (name < it->second)
      it->second = name;
    // Comes last because it moves name away.
    listing->exact.insert(std::move(name));
  }
  closedir(dir);
  return listing;
}

std::shared_ptr<const Listing> GetListing(const std::string& folder, bool refresh) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_listings.find(folder);
  if (it != g_listings.end() && !refresh) return it->second;
  auto listing = ReadListing(folder);
  g_listings[folder] = listing;
  return listing;
}

// The entry of folder that matches component, or empty when there is none.
std::string FindEntry(const Listing& listing, std::string_view component) {
  std::string key(component);
  // The exact spelling goes first, so "data" finds itself even when "Data" holds the shared
  // uppercase key.
  if (listing.exact.count(key)) return key;
  auto it = listing.byUpper.find(ToUpper1252(component));
  return it == listing.byUpper.end() ? std::string() : it->second;
}

bool IsDirectory(const std::string& path) {
  DIR* dir = opendir(path.empty() ? "." : path.c_str());
  if (!dir) return false;
  closedir(dir);
  return true;
}

}  // namespace

bool IsSafeDataName(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return false;
  // A separator right after the drive is accepted, since the drive folder takes the place of its
  // root; without a drive a leading separator is refused.
  if (HasDrivePrefix(name))
    name.remove_prefix(2);
  else if (!name.empty() && IsSeparator(name[0]))
    return false;
  // Only a whole component counts: "a..b" passes, "a/../b" does not.
  for (std::string_view part : SplitComponents(name))
    if (part == "..") return false;
  return true;
}

void SetDriveFolder(char letter, const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_drives[ToUpper1252(letter)] = folder;
}

void ClearDriveFolders() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_drives.clear();
}

void FlushPathCache() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_listings.clear();
}

bool ResolveDataPath(const std::string& root, std::string_view name, std::string& out,
                     bool mustExist) {
  if (!IsSafeDataName(name)) return false;
  std::string path = root;
  if (HasDrivePrefix(name)) {
    // The lock has to end with this block, because GetListing takes g_mutex again further down.
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_drives.find(ToUpper1252(name[0]));
    if (it == g_drives.end()) return false;
    path = it->second;
    name.remove_prefix(2);
  }
  std::vector<std::string_view> parts = SplitComponents(name);
  // The name stands for the folder itself, as "C:\" does.
  if (parts.empty()) {
    if (mustExist && !IsDirectory(path)) return false;
    out = path;
    return true;
  }
  bool refreshed = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string entry = FindEntry(*GetListing(path, false), parts[i]);
    // A miss may come from an outdated listing, so the folder is read anew, but once per call at
    // most; later misses count as they are.
    if (entry.empty() && !refreshed) {
      refreshed = true;
      entry = FindEntry(*GetListing(path, true), parts[i]);
    }
    if (entry.empty()) {
      if (mustExist) return false;
      // From the first missing component on, the rest is joined as written: "SAVE\New\a.txt" with
      // just "save" on disk gives "save/New/a.txt" under the root.
      for (size_t j = i; j < parts.size(); ++j) path = JoinPath(path, std::string(parts[j]));
      out = path;
      return true;
    }
    path = JoinPath(path, entry);
  }
  out = path;
  return true;
}

std::string ExecutableDir() {
  std::string buffer(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink cuts a long path without an error, so a completely filled buffer is treated as a
  // failure.
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return "./";
  buffer.resize(static_cast<size_t>(n));
  size_t slash = buffer.rfind('/');
  return slash == std::string::npos ? "./" : buffer.substr(0, slash + 1);
}

std::string JoinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  bool aSep = a.back() == '/';
  bool bSep = b.front() == '/';
  // Keeps a single slash at the joint: "a/" and "/b" give "a/b".
  if (aSep && bSep) return a + b.substr(1);
  if (aSep || bSep) return a + b;
  return a + '/' + b;
}

}  // namespace host
