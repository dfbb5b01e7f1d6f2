// The game's save manager: user values stored with the saves and listed with the slots, and the
// game's sections after the engine's records.
#include "game/GameSaveManager.h"

#include <cstdio>
#include <filesystem>

#include "game/MainInterface.h"
#include "game/SaveStream.h"
#include "game/stores/Journal.h"
#include "platform/DebugLog.h"
#include "script/ScriptFunction.h"

namespace Vorngen {

namespace {
// Adds the game's own sections to a save and reads them back without touching the game until the
// whole file has been read. WriteRecords lets the base class write its records, then puts a type
// byte before each section that is set. ReadRecord lets the base class read first, then hands
// types 6 to 8 to their section and stages the result. Both depend on SetSection having filled
// m_sections, which holds borrowed pointers indexed by type minus 6.
bool IsGameSection(int type) {
  return type >= CGameSaveManager::kJournalSection && type <= CGameSaveManager::kInterfaceSection;
}
// A free function, because CCopiedStateSection stores plain function pointers and a member
// function cannot be one.
bool SaveJournalSection(const CJournal& journal, CSaveOutput& file) {
  return journal.SaveJournal(file);
}

bool LoadJournalSection(CJournal& journal, CSaveInput& file) {
  return journal.LoadJournal(file);
}
}  // namespace

std::unique_ptr<CGameSaveSection> MakeJournalSection(CJournal& journal) {
  return std::make_unique<CCopiedStateSection<CJournal>>(journal, SaveJournalSection,
                                                         LoadJournalSection);
}

void CGameSaveManager::SetSection(int type, CGameSaveSection* section) {
  // Types outside 6 to 8 are ignored, and a null section removes the one set before. Type 7 lands
  // at index 1.
  if (IsGameSection(type)) m_sections[static_cast<size_t>(type - kJournalSection)] = section;
}

CGameSaveSection* CGameSaveManager::Section(int type) const {
  return IsGameSection(type) ? m_sections[static_cast<size_t>(type - kJournalSection)] : nullptr;
}

bool CGameSaveManager::HandlesRecordType(int type) const {
  // A game type counts as known only while its section is set.
  return CSaveManager::HandlesRecordType(type) || Section(type) != nullptr;
}

bool CGameSaveManager::GetUserValue(int slot, int& value) {
  return slot >= 1 && ListedUserValue(slot, value);
}

bool CGameSaveManager::Load(int slot, int userValue) {
  if (!CSaveManager::Load(slot, userValue)) return false;
  // The HUD's script is told only after the base load has succeeded, so it sees the restored
  // state.
  if (CMainInterface* hud = CMainInterface::Get()) hud->RaiseLoadEvent();
  return true;
}

int CGameSaveManager::WriteRecords(CSaveOutput& file) {
  int count = CSaveManager::WriteRecords(file);
  // A negative count is the base class's failure and is passed on before a section is written.
  if (count < 0) return count;
  for (int type = kJournalSection; type <= kInterfaceSection; ++type) {
    CGameSaveSection* section = Section(type);
    if (section == nullptr) continue;
    if (!WriteSaveByte(file, static_cast<uint8_t>(type)) || !section->Write(file)) {
      LogMessage("Erreur ( CGameSaveManager \\ Save ) : section %d non écrite !", type);
      return -1;
    }
    ++count;
  }
  return count;
}

int CGameSaveManager::ReadRecord(CSaveInput& file) {
  const int type = CSaveManager::ReadRecord(file);
  CGameSaveSection* section = Section(type);
  // Engine records, and whatever the base class returns for a failure, fall outside 6 to 8 and go
  // back unchanged.
  if (section == nullptr) return type;
  std::unique_ptr<CStagedRecord> staged = section->Read(file);
  if (!staged) {
    LogMessage("Erreur ( CGameSaveManager \\ Load ) : section %d invalide !", type);
    return -1;
  }
  StageRecord(std::move(staged));
  return type;
}

std::string CGameSaveManager::TemporarySavePath(int slot, int userValue) const {
  char name[48];
  // Expects a slot of zero or below: slot -3 with user value 7 gives "Save003_07.tmp".
  std::snprintf(name, sizeof name, "Save%03d_%02d.tmp", -slot, userValue);
  return (std::filesystem::path(ProfileFolder()) / name).string();
}

bool WritePuzzleRecord(CSaveOutput& file, const std::string& text) {
  return WriteSaveByte(file, kSaveRecordScriptBlock) && WriteSaveText(file, text);
}

bool ReadPuzzleRecord(CSaveInput& file, std::string& text) {
  // Starts at the text length, so the caller must already have consumed the type byte. On failure
  // the script global keeps its value.
  if (!ReadSaveText(file, text, "SavePuzzle")) return false;
  CScriptFunction::SetGlobalString("SavePuzzle", text.c_str());
  return true;
}

}  // namespace Vorngen
