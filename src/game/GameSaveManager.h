// The game's save manager: every save carries the user value it was made with, the listing
// reads it back for each slot, temporary saves are named after it, and the records end with the
// game's sections: the journal (6), the inventory (7) and the interfaces' states (8).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/save/SaveManager.h"

namespace Vorngen {

class CJournal;

// One game section of a save file, after its type byte.
class CGameSaveSection {
 public:
  virtual ~CGameSaveSection() = default;
  virtual bool Write(CSaveOutput& file) = 0;
  // Reads the section whole without changing the game; the returned record applies it once the
  // whole save has been read (and rolls it back when a later record fails). Null when the
  // section is short or damaged.
  virtual std::unique_ptr<CStagedRecord> Read(CSaveInput& file) = 0;
};

class CGameSaveManager : public CSaveManager {
 public:
  static constexpr int kJournalSection = 6;
  static constexpr int kInventorySection = 7;
  static constexpr int kInterfaceSection = 8;

  // Borrowed; a section without one is neither written nor read (a save holding it is refused).
  void SetSection(int type, CGameSaveSection* section);

  // The value stored with the save of listed slot 1 or above (-1 for a save without one);
  // false for slot 0 and outside the listing.
  bool GetUserValue(int slot, int& value) override;
  // A load that succeeded is told to the HUD's script (its "Load" event), which takes the player
  // back to where the save was made.
  bool Load(int slot, int userValue) override;
  // The engine's records, then each game section: their count, -1 when one fails.
  int WriteRecords(CSaveOutput& file) override;
  int ReadRecord(CSaveInput& file) override;

 protected:
  bool HandlesRecordType(int type) const override;
  bool WritesUserValue() const override { return true; }
  bool SkipsInvalidSaves() const override { return true; }
  // "Save%03d_%02d.tmp": minus the slot, then the user value.
  std::string TemporarySavePath(int slot, int userValue) const override;

 private:
  CGameSaveSection* Section(int type) const;

  std::array<CGameSaveSection*, 3> m_sections{};
};

// A section written and read by two functions.
class CFunctionSection : public CGameSaveSection {
 public:
  using Writer = std::function<bool(CSaveOutput&)>;
  using Reader = std::function<std::unique_ptr<CStagedRecord>(CSaveInput&)>;
  CFunctionSection(Writer write, Reader read)
      : m_write(std::move(write)), m_read(std::move(read)) {}
  bool Write(CSaveOutput& file) override { return m_write(file); }
  std::unique_ptr<CStagedRecord> Read(CSaveInput& file) override { return m_read(file); }

 private:
  Writer m_write;
  Reader m_read;
};

// Section 6: the news journal.
std::unique_ptr<CGameSaveSection> MakeJournalSection(CJournal& journal);

// The puzzle record's text form: type 5, int32 length, the text. Saves never carry it: their
// type-5 records are the scripts' blocks. Read sets the script global "SavePuzzle".
bool WritePuzzleRecord(CSaveOutput& file, const std::string& text);
bool ReadPuzzleRecord(CSaveInput& file, std::string& text);

// A section whose state is a copyable object: Read loads into a copy, the staged record swaps the
// copy in and swaps back on rollback.
template <typename State>
class CCopiedStateSection : public CGameSaveSection {
 public:
  using Saver = bool (*)(const State&, CSaveOutput&);
  using Loader = bool (*)(State&, CSaveInput&);
  CCopiedStateSection(State& live, Saver save, Loader load)
      : m_live(live), m_save(save), m_load(load) {}

  bool Write(CSaveOutput& file) override { return m_save(m_live, file); }
  std::unique_ptr<CStagedRecord> Read(CSaveInput& file) override {
    auto copy = std::make_shared<State>(m_live);
    if (!m_load(*copy, file)) return nullptr;
    return std::make_unique<Swap>(m_live, std::move(copy));
  }

 private:
  class Swap : public CStagedRecord {
   public:
    Swap(State& live, std::shared_ptr<State> staged) : m_live(live), m_staged(std::move(staged)) {}
    bool Apply() override {
      std::swap(m_live, *m_staged);
      return true;
    }
    void Rollback() override { std::swap(m_live, *m_staged); }

   private:
    State& m_live;
    std::shared_ptr<State> m_staged;
  };

  State& m_live;
  Saver m_save;
  Loader m_load;
};

}  // namespace Vorngen
