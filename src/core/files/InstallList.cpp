// Install list: the SetGameVersion, AddBigFile and AddFile lines that say where each game file
// lies, and the tables they fill.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/files/FileManager.h"
#include "host/CodePage.h"
#include "host/FileCheck.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// Turns the text of the install list into two tables: archives by disc, and an ordered list of
// locations for each file name. ReadInstallList opens the first candidate path that works, takes
// trimmed lines from NextLine and hands them to the parsers, which eat a string_view from the
// front and accept or refuse a line as a whole. Archive lines have to come before file lines. A
// malformed line is logged and skipped, but a well-formed one whose disc or location is refused
// ends the load, with the reason left in m_installListProblem.
constexpr size_t kLineBytes = 4096;

struct Call {
  std::string name;
  uint32_t number = 0;
  long flag = 0;
};

void SkipSpaces(std::string_view& s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
}

bool Eat(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

// Stopping at nine digits keeps the value under 1,000,000,000, which fits even a 32-bit long. A
// failed call may already have consumed part of the text, so the callers stop parsing there.
bool ParseNumber(std::string_view& s, bool allowSign, long& out) {
  SkipSpaces(s);
  bool negative = false;
  if (allowSign && !s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  size_t digits = 0;
  long value = 0;
  while (!s.empty() && std::isdigit(static_cast<unsigned char>(s.front()))) {
    if (++digits > 9) return false;
    value = value * 10 + (s.front() - '0');
    s.remove_prefix(1);
  }
  if (digits == 0) return false;
  out = negative ? -value : value;
  return true;
}

// keyword("name",number,flag) with nothing but blanks after it.
bool ParseCall(std::string_view line, std::string_view keyword, Call& call) {
  if (line.substr(0, keyword.size()) != keyword) return false;
  line.remove_prefix(keyword.size());
  // Blanks are accepted before a number but not around the parenthesis or the opening quote:
  // AddFile("a", 3, 1) passes, AddFile( "a",3,1) does not.
  if (!Eat(line, '(') || !Eat(line, '"')) return false;
  size_t quote = line.find('"');
  if (quote == std::string_view::npos || quote == 0 || quote > kMaxDataName) return false;
  call.name.assign(line.substr(0, quote));
  line.remove_prefix(quote + 1);
  long number = 0;
  // The caller narrows this number to uint8_t, so the limit is what stops 256 from turning into
  // disc 0.
  if (!Eat(line, ',') || !ParseNumber(line, false, number) || number > 255) return false;
  call.number = static_cast<uint32_t>(number);
  if (!Eat(line, ',') || !ParseNumber(line, true, call.flag)) return false;
  SkipSpaces(line);
  if (!Eat(line, ')')) return false;
  SkipSpaces(line);
  return line.empty();
}

// SetGameVersion(major.minor.patch): at least the major number; missing ones are 0.
bool ParseVersion(std::string_view line, int version[3]) {
  constexpr std::string_view kKeyword = "SetGameVersion(";
  if (line.substr(0, kKeyword.size()) != kKeyword) return false;
  line.remove_prefix(kKeyword.size());
  int found = 0;
  for (; found < 3; ++found) {
    long value = 0;
    if (found > 0 && !Eat(line, '.')) break;
    if (!ParseNumber(line, true, value)) break;
    version[found] = static_cast<int>(value);
  }
  // With 1.2 the loop ends with found at 2, and the version becomes 1, 2, 0.
  for (int i = found; i < 3; ++i) version[i] = 0;
  return found > 0;
}

// The next line without its end; false at the end of the file. `tooLong` marks a line that did
// not fit the line buffer (the rest of it is skipped).
bool NextLine(FILE* f, std::string& line, bool& tooLong) {
  char buffer[kLineBytes];
  tooLong = false;
  if (!std::fgets(buffer, sizeof buffer, f)) return false;
  line = buffer;
  // A missing newline means either the last line or a full buffer. Reading on to the newline keeps
  // the line numbers right; 4095 characters followed directly by a newline still count as fitting.
  if (line.empty() || line.back() != '\n') {
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') tooLong = true;
  }
  while (!line.empty() &&
         (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.pop_back();
  return true;
}

}  // namespace

bool CFileManager::ReadInstallList(const char* name) {
  m_devMode = m_owner && m_owner->IsDevelopmentMode();
  m_installListPath.clear();
  m_installListProblem.clear();
  // Development mode succeeds without reading the list and leaves the tables as they are.
  if (m_devMode) return true;
  // The list is loaded once: a call made when files are already declared is refused.
  if (!name || !m_install.empty()) return false;
  FILE* f = nullptr;
  const std::vector<std::string> candidates = LooseCandidates(name);
  for (const std::string& candidate : candidates) {
    std::string path;
    if (!ResolveUnder(Base::Root, 0, candidate, path, true)) continue;
    if (m_installListPath.empty()) m_installListPath = path;  // found, though it may not open
    if ((f = std::fopen(path.c_str(), "r"))) {
      m_installListPath = path;
      break;
    }
  }
  if (!f) {
    // Named after the common candidate when none exists.
    if (m_installListPath.empty())
      ResolveUnder(Base::Root, 0, candidates.back(), m_installListPath, false);
    m_installListProblem = host::DescribeTextFileProblem(host::CheckTextFile(m_installListPath));
    // The check can find nothing wrong with a file that still failed to open, so a general message
    // fills the gap.
    if (m_installListProblem.empty()) m_installListProblem = "ouverture impossible";
    return false;
  }

  std::string line;
  bool tooLong = false;
  bool filesStarted = false;
  for (int number = 1; NextLine(f, line, tooLong); ++number) {
    // Logging is all this does; the caller decides whether to skip the line or give up. The text
    // is cut at 200 characters.
    auto reject = [&](const char* why) {
      LogMessage("Erreur( CFileManager \\ ReadInstallList ) : ligne %d ignoree (%s) : %.200s\n",
                 number, why, line.c_str());
    };
    if (tooLong) {
      reject("trop longue");
      continue;
    }
    if (line.empty()) continue;
    int version[3];
    if (number == 1 && ParseVersion(line, version)) {
      if (m_owner) m_owner->SetGameVersion(version[0], version[1], version[2]);
      continue;
    }
    Call call;
    if (ParseCall(line, "AddBigFile", call)) {
      if (filesStarted) {
        reject("AddBigFile apres AddFile");
        continue;
      }
      // The entries added by earlier lines stay in the tables when the load stops here.
      if (!AddBigFile(call.name.c_str(), static_cast<uint8_t>(call.number), call.flag != 0)) {
        reject("disque invalide");
        m_installListProblem = "ligne " + std::to_string(number) + " : disque invalide";
        std::fclose(f);
        return false;
      }
    } else if (ParseCall(line, "AddFile", call)) {
      filesStarted = true;
      if (!AddFile(call.name.c_str(), static_cast<uint8_t>(call.number), call.flag != 0)) {
        reject("emplacement invalide");
        m_installListProblem = "ligne " + std::to_string(number) + " : emplacement invalide";
        std::fclose(f);
        return false;
      }
    } else {
      reject("format invalide");
    }
  }
  std::fclose(f);
  if (m_install.empty()) {  // nothing could be opened: say so here, not at the first open
    m_installListProblem = host::DescribeTextFileProblem(host::CheckTextFile(m_installListPath));
    if (m_installListProblem.empty()) m_installListProblem = "aucun fichier déclaré";
    return false;
  }
  return true;
}

bool CFileManager::AddBigFile(const char* name, uint8_t disc, bool installed) {
  if (!name || disc >= kDiscCount) return false;
  ArchiveEntry& entry = m_archives[disc][name];
  // Declaring the same name again on the same disc reuses its entry: the latest flag wins and the
  // archive held there is dropped.
  entry.installed = installed ? 1 : 0;
  entry.archive.reset();
  return true;
}

bool CFileManager::AddFile(const char* name, uint8_t location, bool archived) {
  if (!name) return false;
  if (location >= kDiscCount && location != kLocationPatch && location != kLocationHardDisk)
    return false;
  if (std::strlen(name) > kMaxDataName) return false;
  // Names that differ only in case share one entry.
  std::string key = ToUpper1252(name);
  auto it = m_install.find(key);
  if (it == m_install.end()) {
    InstallEntry entry;
    entry.archived = location == kLocationPatch ? 1 : (archived ? 1 : 0);
    entry.locations.push_back(location);
    m_install.emplace(std::move(key), std::move(entry));
    return true;
  }
  std::vector<uint8_t>& locations = it->second.locations;
  // Order matters in this list. A patch replaces whatever was there, the hard disk replaces discs
  // but not a patch at the front, and a disc is appended. Discs 1 and 2, then the hard disk, then
  // disc 3 give hard disk, 3.
  if (location == kLocationPatch) {
    locations.assign(1, kLocationPatch);
  } else if (location == kLocationHardDisk) {
    if (locations.empty() || locations.front() != kLocationPatch)
      locations.assign(1, kLocationHardDisk);
  } else {
    locations.push_back(location);
  }
  return true;
}

}  // namespace Vorngen
