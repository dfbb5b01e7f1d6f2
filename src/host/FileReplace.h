// Replacing a file whole so that a crash, a full disk or a killed process leaves either the old
// file or the new one, never a half-written one; and removing what such an interrupted write
// left behind.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Writes bytes to a temporary file beside path (path, ".part" and six characters), flushes it
// to the disk, renames it over path and syncs the folder, so the new entry survives a crash.
// The file keeps the mode of the file it replaces (0644 for a new one). On failure the
// temporary file is removed, and reason (when given) is the system's text for the error; path
// is then as it was, unless only the folder's sync failed.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* reason = nullptr);

// Removes from folder the files that an interrupted ReplaceFile left, and those of the form
// NAME.XXXXXX (six letters or digits) that an earlier writer left for each of legacyNames.
// Returns the paths removed; a missing folder removes nothing.
std::vector<std::string> RemoveStaleReplaceFiles(
    const std::string& folder, std::initializer_list<std::string_view> legacyNames = {});

}  // namespace host
