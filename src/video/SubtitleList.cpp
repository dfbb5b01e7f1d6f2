// Subtitle lists: file loading through the file manager, the two entry layouts, the cursor.
#include "video/SubtitleList.h"

#include <algorithm>
#include <sstream>

#include "core/files/FileManager.h"
#include "engine/Core.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// A line without its line feed and, when there is one, its carriage return.
bool ReadLine(std::istream& in, std::string& line) {
  // A last line without a line feed still counts as read; failure means nothing was left.
  if (!std::getline(in, line)) {
    line.clear();
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// h, m, s and ms separated by one character each.
bool ReadTime(std::istream& in, float k, float& seconds) {
  float h, m, s, ms;
  in >> h;
  in.ignore(1);
  in >> m;
  in.ignore(1);
  in >> s;
  in.ignore(1);
  in >> ms;
  // Once one extraction fails the later ones do nothing, so a single test covers all four numbers.
  if (!in) return false;
  // With k = 60, "0:01:02,500" is 60 + 2 + 0.5 = 62.5 seconds; with the default of 100 it is
  // 102.5. The last number counts thousandths, so ",5" means 0.005.
  seconds = k * k * h + k * m + s + ms * 0.001f;
  return true;
}

}  // namespace

CSubtitleList::~CSubtitleList() { Clear(); }

void CSubtitleList::Clear() {
  m_entries.clear();
  m_cursor = 0;
}

bool CSubtitleList::ReadEntry(std::istream& in, float& start, float& end, std::string& text) {
  // For "{10}{20}Hi|there" this skips the opening brace, then "}{" and then the last brace,
  // leaving the rest of the line as text.
  in.ignore(1);
  in >> start;
  in.ignore(2);
  in >> end;
  if (!in) return false;
  in.ignore(1);
  std::getline(in, text);
  std::replace(text.begin(), text.end(), '|', '\n');
  return true;
}

bool CSrtSubtitleList::ReadEntry(std::istream& in, float& start, float& end, std::string& text) {
  std::string line;
  ReadLine(in, line);  // the counter
  if (!ReadTime(in, m_timeBase, start)) return false;
  in.ignore(5);  // " --> "
  if (!ReadTime(in, m_timeBase, end)) return false;
  // The stream still stands on the time line here; without this read its remainder would become
  // the first text line.
  ReadLine(in, line);  // the rest of the time line
  ReadLine(in, text);
  while (ReadLine(in, line) && !line.empty()) text += "\r\n" + line;
  // End of file closes the text as an empty line does, so a last entry without one is kept.
  return true;
}

bool CSubtitleList::Load(const char* name, CFileManager* files) {
  Clear();
  if (!files) {
    CCore* core = CCore::PeekInstance();
    if (!core) return false;
    files = &core->GetFileManager();
  }
  FileHandle handle = 0;
  if (!name || !files->Open(handle, name, "rb")) return false;
  const int size = files->GetSize(handle);
  if (size < 0 || static_cast<size_t>(size) > kMaxFileBytes) {
    LogMessage("Error reading Subtitle file %s: %d bytes (at most %zu)\n", name, size,
               kMaxFileBytes);
    files->Close(handle);
    return false;
  }
  std::string data(static_cast<size_t>(size), '\0');
  // An empty file skips the read and loads successfully as an empty list.
  if (size > 0 && files->Read(handle, data.data(), size) != size) {
    LogMessage("Error reading Subtitle file\n");
    files->Close(handle);
    return false;
  }
  files->Close(handle);
  Parse(data.data(), data.size());
  return true;
}

void CSubtitleList::Parse(const char* data, size_t size) {
  Clear();
  std::istringstream in(std::string(data, size));
  while (in.good() && static_cast<std::streamoff>(in.tellg()) < static_cast<std::streamoff>(size)) {
    SubtitleEntry entry;
    // Entries read before a bad one stay in the list.
    if (!ReadEntry(in, entry.start, entry.end, entry.text)) break;
    m_entries.push_back(std::move(entry));
  }
  Rewind();
}

const char* CSubtitleList::TextAt(float t) {
  // Past the last entry the answer stays "" until Rewind.
  if (m_cursor >= m_entries.size()) return "";
  const SubtitleEntry& entry = m_entries[m_cursor];
  // Both bounds are exclusive. For an entry from 1 to 3, t = 3 shows nothing but leaves the cursor
  // in place, since stepping needs t > end.
  if (entry.start < t && t < entry.end) return entry.text.c_str();
  while (m_cursor < m_entries.size() && t > m_entries[m_cursor].end) ++m_cursor;
  return "";
}

}  // namespace Vorngen
