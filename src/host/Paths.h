// Data names (backslashes, any letter case, drive letters) resolved to host paths.
#pragma once

#include <string>
#include <string_view>

namespace host {

// False for a name that is absolute (leading '/' or '\') or has a ".." component. After an
// "X:" drive prefix a leading separator is allowed: the drive maps to a configured folder.
bool IsSafeDataName(std::string_view name);

// Maps a drive letter (any case) to a host folder for names such as "D:\DATA\X.BIN".
void SetDriveFolder(char letter, const std::string& folder);
void ClearDriveFolders();

// Resolves a data name below root ('\' or '/' separators, any letter case; a drive name ignores
// root). Each component is matched case-insensitively against cached directory listings, an
// exact-case match first. With mustExist false the missing tail is appended as given, so a new
// file can be created there. Refuses unsafe names. On success out holds the host path.
bool ResolveDataPath(const std::string& root, std::string_view name, std::string& out,
                     bool mustExist = true);

// Forgets the cached listings (a lookup that misses also re-reads the listing once).
void FlushPathCache();

// The folder of the running executable, with a trailing '/'.
std::string ExecutableDir();

// a + '/' + b without doubling the separator; either side may be empty.
std::string JoinPath(const std::string& a, const std::string& b);

}  // namespace host
