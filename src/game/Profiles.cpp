// Player profiles: the folders of "Users" beside the data root, their options file, applying a
// profile to the engine, their enumeration and the list of media a player has seen.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/files/StringManager.h"
#include "core/save/SaveManager.h"
#include "game/GameCore.h"
#include "host/CodePage.h"
#include "host/FileReplace.h"
#include "host/Profile.h"
#include "panorama/WarpItem.h"
#include "platform/DebugLog.h"
#include "sound/SoundSystem.h"
#include "ui/Interface.h"

namespace fs = std::filesystem;

namespace Vorngen {

namespace {
constexpr int kProfileNameTextId = 187;
constexpr const char* kOptionsFile = "config.ini";
constexpr const char* kMediaFile = "Media.ini";

struct WarpStep {
  float edgeSpeed;
  float mouseVelocity;
};
constexpr WarpStep kWarpSteps[] = {
    {0.25f, 1.0f}, {0.5f, 1.5f}, {1.0f, 2.0f}, {1.5f, 2.5f}, {2.5f, 3.0f}};

// Whether a key (not empty) or a value stands in an options file as one "key=value" line
// that no reader takes for a section header or another key.
bool IsOptionText(std::string_view text, bool key) {
  return !(key && text.empty()) && text.find_first_of("=[]\r\n") == std::string_view::npos;
}

std::string OptionsPath(CGameCore& game, const std::string& profile) {
  return (fs::path(game.ProfileFolder(profile)) / kOptionsFile).string();
}

void LogUnsafeProfile(const char* where) {
  LogMessage("Erreur ( CGameCore \\ %s ) : nom de profil refusé !\n", where);
}

// Writes the keys into the profile's [OPTIONS] in one replacement of the file; a key or value
// that the file cannot hold as one line of one key writes nothing.
bool WriteOptions(CGameCore& game, const std::string& profile,
                  std::span<const host::ProfileEntry> entries) {
  bool valid = IsSafeProfile(profile);
  for (const host::ProfileEntry& entry : entries)
    valid = valid && IsOptionText(entry.key, true) && IsOptionText(entry.value, false);
  if (!valid) {
    LogMessage("Erreur ( CGameCore \\ WriteProfileKey ) : option refusée !\n");
    return false;
  }
  const std::string path = OptionsPath(game, profile);
  std::string reason;
  if (WriteProfileStrings(kProfileSection, entries, path, &reason)) return true;
  LogMessage("Erreur ( CGameCore \\ WriteProfileKey ) : écriture impossible de %s (%s)\n",
             path.c_str(), reason.c_str());
  return false;
}

// Writes the options the profile lacks (missing or empty) with the values a new profile gets,
// in the order a new profile holds them, and keeps those it has. A profile that gets its name
// now was never counted: it is numbered and counted as a new one.
bool CompleteProfile(CGameCore& game, const std::string& name) {
  const int count = game.GetProfileCount();
  std::string use32, hardware, resolution;
  game.GetOption("bUse32BitsScreen", use32);
  game.GetOption("bUseHardware", hardware);
  game.GetOption("bScreenResolution", resolution);
  const std::string displayName =
      std::string(game.GetStringManager().GetString(kProfileNameTextId)) + std::to_string(count);
  const std::pair<const char*, std::string> defaults[] = {
      {"sName", displayName},      {"bSubtitle", "1"}, {"bContextualHelp", "1"},
      {"bUseHardware", hardware},  {"bUse32", use32},  {"nWarpSpeed", "2"},
      {"nResolution", resolution}, {"nVolume", "100"}, {"nAvatar", "1"}};
  std::vector<host::ProfileEntry> missing;
  for (const auto& [key, value] : defaults) {
    std::string present;
    if (!game.ReadProfileKey(name, key, present)) missing.push_back({key, value});
  }
  if (missing.empty()) return true;
  if (!WriteOptions(game, name, missing)) return false;
  if (missing.front().key == "sName")
    game.SetOption("nProfiles", std::to_string(count + 1).c_str());
  return true;
}

// Removes what an interrupted write left in a folder the game writes to: the shared writer's
// temporary files and the options writer's earlier "config.ini.XXXXXX" ones.
void RemoveStaleWrites(const std::string& folder) {
  for (const std::string& path : host::RemoveStaleReplaceFiles(folder, {kOptionsFile}))
    LogMessage("Info( CGameCore \\ RepairProfiles ) : fichier temporaire supprimé : %s\n",
               path.c_str());
}
}  // namespace

std::string CGameCore::UsersFolder() { return UsersFolderBeside(GetFileManager().GetRoot()); }

std::string CGameCore::ProfileFolder(const std::string& profile) {
  return (fs::path(UsersFolder()) / profile).string();
}

bool CGameCore::CreateProfile(const std::string& name) {
  if (!IsSafeProfile(name)) {
    LogUnsafeProfile("CreateProfile");
    return false;
  }
  std::error_code error;
  fs::create_directories(UsersFolder(), error);
  if (fs::create_directory(ProfileFolder(name), error)) return CompleteProfile(*this, name);
  // A folder made by hand, or by a creation cut short, gets the options it lacks.
  if (fs::is_directory(ProfileFolder(name), error)) CompleteProfile(*this, name);
  return false;
}

void CGameCore::RepairProfiles() {
  RemoveStaleWrites(fs::path(GetConfigPath()).parent_path().string());
  std::error_code error;
  for (fs::directory_iterator it(UsersFolder(), error), end; !error && it != end;
       it.increment(error)) {
    std::error_code kind;
    const std::string name = it->path().filename().string();
    if (!it->is_directory(kind) || !IsSafeProfile(name)) continue;
    RemoveStaleWrites(it->path().string());
    CompleteProfile(*this, name);
  }
}

bool CGameCore::ApplyWarpSpeed(const char* value) {
  if (!value || *value < '0' || *value > '4') return false;
  const WarpStep& step = kWarpSteps[*value - '0'];
  CWarpItem::SetSpeed(step.edgeSpeed);
  CWarpItem::SetMouseVelocity(step.mouseVelocity);
  return true;
}

bool CGameCore::SetProfile(const std::string& name) {
  if (!IsSafeProfile(name)) {
    LogUnsafeProfile("SetProfile");
    return false;
  }
  m_profileName = name;
  // Saves go to the profile's folder from now on, listed or not.
  if (CSaveManager* saves = GetSaveManager()) saves->SetProfile(name);
  // A key the profile lacks keeps the engine's current value.
  std::string use32, hardware, resolution;
  GetOption("bUse32BitsScreen", use32);
  GetOption("bUseHardware", hardware);
  GetOption("bScreenResolution", resolution);
  ReadProfileKey(name, "bUse32", use32);
  ReadProfileKey(name, "bUseHardware", hardware);
  ReadProfileKey(name, "nResolution", resolution);
  const std::pair<const char*, const std::string*> options[] = {{"bUseHardware", &hardware},
                                                                {"bUse32BitsSprites", &use32},
                                                                {"bUse32BitsScreen", &use32},
                                                                {"bScreenResolution", &resolution}};
  // The display is made again only when its options change.
  bool changed = false;
  for (const auto& [key, value] : options) {
    std::string before;
    GetOption(key, before);
    const int after = std::atoi(value->c_str());
    changed = changed || std::atoi(before.c_str()) != after;
    SetOption(key, std::to_string(after).c_str());
  }
  if (changed) RequestRecreateWindow();
  std::string value;
  if (ReadProfileKey(name, "nWarpSpeed", value)) ApplyWarpSpeed(value.c_str());
  value.clear();
  if (ReadProfileKey(name, "nVolume", value))
    SetWaveOutVolume(static_cast<float>(std::atoi(value.c_str()) * 0.01));
  value.clear();
  if (ReadProfileKey(name, "bSubtitle", value) && m_mainInterface) {
    if (value == "0") m_mainInterface->SetSubtitles(false);
    if (value == "1") m_mainInterface->SetSubtitles(true);
  }
  return true;
}

bool CGameCore::ReadProfileKey(const std::string& profile, const char* key, std::string& value) {
  if (!IsSafeProfile(profile) || !key || !IsOptionText(key, true)) return false;
  std::string read = GetProfileString(kProfileSection, key, "", OptionsPath(*this, profile));
  if (read.empty()) return false;
  value = std::move(read);
  return true;
}

bool CGameCore::WriteProfileKey(const std::string& profile, const char* key, const char* value) {
  // A missing key or value is refused as an empty key is.
  const host::ProfileEntry entry{key && value ? key : "", value ? value : ""};
  return WriteOptions(*this, profile, std::span(&entry, 1));
}

int CGameCore::GetProfileCount() const {
  std::string value;
  GetOption("nProfiles", value);
  return std::atoi(value.c_str());
}

bool CGameCore::GetFirstProfile(std::string& name) {
  m_profileList.clear();
  m_profileNext = 0;
  std::error_code error;
  for (fs::directory_iterator it(UsersFolder(), error), end; !error && it != end;
       it.increment(error)) {
    std::error_code kind;
    const std::string entry = it->path().filename().string();
    if (it->is_directory(kind) && IsSafeProfile(entry)) m_profileList.push_back(entry);
  }
  std::sort(m_profileList.begin(), m_profileList.end());
  return GetNextProfile(name);
}

bool CGameCore::GetNextProfile(std::string& name) {
  if (m_profileNext >= m_profileList.size()) return false;
  name = m_profileList[m_profileNext++];
  return true;
}

std::string CGameCore::SeenMediaFile() {
  return (fs::path(ProfileFolder(m_profileName)) / kMediaFile).string();
}

bool CGameCore::ReadSeenMediaList(SeenMediaList& list, const char* where) {
  list = SeenMediaList();
  const std::string path = SeenMediaFile();
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    if (errno == ENOENT) return true;
    LogMessage("Erreur ( CGameCore \\ %s ) : lecture impossible de %s (%s)\n", where, path.c_str(),
               std::strerror(errno));
    return false;
  }
  list.bytes.resize(kMaxSeenMediaBytes);
  list.bytes.resize(std::fread(list.bytes.data(), 1, list.bytes.size(), file));
  const bool more = list.bytes.size() == kMaxSeenMediaBytes && std::fgetc(file) != EOF;
  const int error = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (error != 0) {
    LogMessage("Erreur ( CGameCore \\ %s ) : lecture impossible de %s (%s)\n", where, path.c_str(),
               std::strerror(error));
    return false;
  }
  list.complete = !more;
  const std::string_view bytes = list.bytes;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    // A last line cut by the bound is beyond it; one the file ends without is a line.
    if (end == std::string_view::npos && more) break;
    if (end == std::string_view::npos) end = bytes.size();
    if (list.lineCount == kMaxSeenMediaLines) {
      list.complete = false;
      break;
    }
    ++list.lineCount;
    std::string_view line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() + 1 > kMaxSeenMediaLine)
      LogMessage("Erreur ( CGameCore \\ %s ) : ligne %zu trop longue (%zu) !\n", where,
                 list.lineCount, line.size());
    else
      list.lines.emplace_back(line);
    pos = end + 1;
  }
  if (!list.complete)
    LogMessage(
        "Erreur ( CGameCore \\ %s ) : %s dépasse %zu lignes ou %zu octets, la suite est "
        "ignorée !\n",
        where, path.c_str(), kMaxSeenMediaLines, kMaxSeenMediaBytes);
  return true;
}

bool CGameCore::AddSeenMedia(const std::string& media) {
  if (!IsSafeProfile(m_profileName) || media.empty() || media.size() + 1 > kMaxSeenMediaLine ||
      media.find_first_of("\r\n") != std::string::npos) {
    LogMessage("Erreur ( CGameCore \\ AddSeenMedia ) : media refusé !\n");
    return false;
  }
  SeenMediaList list;
  if (!ReadSeenMediaList(list, "AddSeenMedia")) return false;
  for (const std::string& line : list.lines)
    if (host::EqualsNoCase(line, media)) return true;
  std::string bytes = std::move(list.bytes);
  // A last line without its line feed gets one before the new line.
  if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
  bytes += media;
  bytes += '\n';
  const std::string path = SeenMediaFile();
  if (!list.complete || list.lineCount >= kMaxSeenMediaLines || bytes.size() > kMaxSeenMediaBytes) {
    LogMessage("Erreur ( CGameCore \\ AddSeenMedia ) : %s est plein, %s non ajouté !\n",
               path.c_str(), media.c_str());
    return false;
  }
  std::string reason;
  if (host::ReplaceFile(path, bytes, &reason)) return true;
  LogMessage("Erreur ( CGameCore \\ AddSeenMedia ) : écriture impossible de %s (%s)\n",
             path.c_str(), reason.c_str());
  return false;
}

}  // namespace Vorngen
