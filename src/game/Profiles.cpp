// Player profiles: the folders of "Users" beside the data root, their options file, applying a
// profile to the engine, their enumeration and the list of media a player has seen.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "core/files/StringManager.h"
#include "core/save/SaveManager.h"
#include "game/GameCore.h"
#include "host/CodePage.h"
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
  const int count = GetProfileCount();
  std::error_code error;
  fs::create_directories(UsersFolder(), error);
  if (!fs::create_directory(ProfileFolder(name), error)) return false;
  const std::string path = OptionsPath(*this, name);
  if (FILE* file = std::fopen(path.c_str(), "wt")) std::fclose(file);
  std::string use32, hardware, resolution;
  GetOption("bUse32BitsScreen", use32);
  GetOption("bUseHardware", hardware);
  GetOption("bScreenResolution", resolution);
  const std::string displayName =
      std::string(GetStringManager().GetString(kProfileNameTextId)) + std::to_string(count);
  const std::pair<const char*, std::string> keys[] = {
      {"sName", displayName},      {"bSubtitle", "1"}, {"bContextualHelp", "1"},
      {"bUseHardware", hardware},  {"bUse32", use32},  {"nWarpSpeed", "2"},
      {"nResolution", resolution}, {"nVolume", "100"}, {"nAvatar", "1"}};
  for (const auto& [key, value] : keys) WriteProfileKey(name, key, value.c_str());
  SetOption("nProfiles", std::to_string(count + 1).c_str());
  return true;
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
  if (!IsSafeProfile(profile) || !key || !value || !IsOptionText(key, true) ||
      !IsOptionText(value, false)) {
    LogMessage("Erreur ( CGameCore \\ WriteProfileKey ) : option refusée !\n");
    return false;
  }
  return WriteProfileString(kProfileSection, key, value, OptionsPath(*this, profile));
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

void CGameCore::AddSeenMedia(const std::string& media) {
  if (!IsSafeProfile(m_profileName) || media.empty() ||
      media.find_first_of("\r\n") != std::string::npos)
    return;
  const std::string path = SeenMediaFile();
  bool endsLine = true;
  {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      endsLine = !in.eof();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (host::EqualsNoCase(line, media)) return;
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::app);
  // A last line without its line feed gets one before the new line.
  if (!endsLine) out << '\n';
  out << media << '\n';
}

}  // namespace Vorngen
