// Save slots and the save file: the profile's listing, writing and reading saves with their
// header, thumbnail and typed records, and the thumbnail pictures.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/save/SaveFile.h"
#include "display/DirectDrawSurface.h"
#include "image/MipImage.h"

namespace Vorngen {

// A profile names one folder below "Users": not empty, not "." or "..", no separator and no
// control character.
bool IsSafeProfile(const std::string& profile);

// What a load is about to change, kept so that a failed load can put it back.
class CLoadUndo {
 public:
  virtual ~CLoadUndo() = default;
  virtual void Restore() = 0;
};

// One effect of a load, staged while the save is read. Once the whole save has been read and
// checked, every staged record is validated, then they are applied in order; when one fails,
// it and those applied before it are rolled back, the last first, so a failed load leaves the
// game as it was.
class CStagedRecord {
 public:
  virtual ~CStagedRecord() = default;
  // Checks against the game's state that Apply can succeed; changes nothing.
  virtual bool Validate() { return true; }
  // Makes the effect; false when it failed, perhaps half-way.
  virtual bool Apply() = 0;
  // After Apply, whether it succeeded or not: puts back what Apply changed.
  virtual void Rollback() = 0;
};

// A staged effect whose rollback restores what `keep` kept just before the effect ran. When
// nothing could be kept the effect does not run and fails.
class CKeptStateRecord : public CStagedRecord {
 public:
  using Keep = std::function<std::unique_ptr<CLoadUndo>()>;
  using Effect = std::function<bool()>;
  CKeptStateRecord(Keep keep, Effect apply, Effect validate = nullptr)
      : m_keep(std::move(keep)), m_apply(std::move(apply)), m_validate(std::move(validate)) {}
  bool Validate() override { return !m_validate || m_validate(); }
  bool Apply() override;
  void Rollback() override;

 private:
  Keep m_keep;
  Effect m_apply;
  Effect m_validate;
  std::unique_ptr<CLoadUndo> m_undo;
};

// What the save manager asks of the engine: script globals, the main interface's object list,
// the scripts' own blocks, folders, the clock and the keyboard language. The game size and the
// screen format come from the screen settings.
class CSaveServices {
 public:
  virtual ~CSaveServices() = default;

  // Globals read for saving; a missing one reads as 0, "" or false. False when the globals
  // cannot be read at all: the save then fails rather than store zeros.
  virtual bool GetGlobalFloat(const char* name, float& value) = 0;
  virtual bool GetGlobalString(const char* name, std::string& value) = 0;
  virtual bool GetGlobalBool(const char* name, bool& value) = 0;
  virtual bool SetGlobalFloat(const char* name, float value) = 0;
  virtual bool SetGlobalString(const char* name, const char* value) = 0;
  virtual bool SetGlobalBool(const char* name, bool value) = 0;

  // Keeps the global of that name as it is (any value, nil included), or every global when the
  // name is null; null when they cannot be kept.
  virtual std::unique_ptr<CLoadUndo> KeepGlobals(const char* name) = 0;

  // The main interface's object list: first (first = true) or next object name, null after the
  // last; whether a global object of that name exists; making these objects, in order, the
  // whole list: all or none, so that on failure the list is as it was; and keeping the list as
  // it is (null when it cannot be kept).
  virtual const char* EnumObjectNames(bool first) = 0;
  virtual bool HasInventoryItem(const char* name) = 0;
  virtual bool ReplaceInventory(const std::vector<std::string>& names) = 0;
  virtual std::unique_ptr<CLoadUndo> KeepInventory() = 0;

  // A block the scripts write for a registered table.
  virtual bool SaveGlobalArray(CSaveOutput& file, const char* name) = 0;
  // Hands the tagged values of one such block to the scripts, which read their table back.
  virtual bool LoadGlobalArray(const std::vector<uint8_t>& block) = 0;

  // Host folders: the data root and the install path.
  virtual std::string DataRoot() = 0;
  virtual std::string InstallPath() = 0;

  virtual std::tm LocalTime();
  // Language id of the keyboard layout (1036, 2060, 4108, 5132, 6156 are French).
  virtual int KeyboardLanguageId();
};

// The folder of the player profiles, beside the data root.
std::string UsersFolderBeside(const std::string& dataRoot);

class CSaveManager {
 public:
  // Slots below -1 are temporary saves; -1 is the quick save.
  static constexpr int kQuickSaveSlot = -1;
  // Highest slot number the listing looks for.
  static constexpr int kMaxListedSlot = 999;
  // Lowest temporary slot: its number, like a slot's, has at most three digits.
  static constexpr int kMinTemporarySlot = -999;
  // Largest save file read.
  static constexpr uint64_t kMaxSaveFileBytes = 64ull << 20;
  // Largest thumbnail side accepted by Init.
  static constexpr int kMaxThumbnailSide = 4096;

  CSaveManager();
  virtual ~CSaveManager();
  CSaveManager(const CSaveManager&) = delete;
  CSaveManager& operator=(const CSaveManager&) = delete;

  // Borrowed; the manager needs them for every operation that touches files or scripts.
  void SetServices(CSaveServices* services) { m_services = services; }
  CSaveServices* Services() const { return m_services; }

  // Thumbnails of scale x the game size, rounded.
  bool InitByScale(int slotCount, float scale);
  // (Re)creates the two thumbnail surfaces and the two a8r8g8b8 images.
  bool Init(int slotCount, int width, int height);
  void FreeThumbnail();
  // Around a display reset: the surfaces go, then come back with the picture last shown.
  void ReleaseSurfaces();
  void RestoreSurfaces();
  // Shrinks the back buffer into the capture surface and keeps a copy in the current image.
  bool CaptureThumbnail();
  // The loaded thumbnail over the whole target (x = 0) or unscaled at (x, y); nothing when none
  // is loaded.
  void DrawThumbnail(int x, int y, CDirectDrawSurface& target);

  virtual bool Save(int slot, const char* description, int userValue);
  virtual bool Load(int slot, int userValue);
  virtual bool ReadHeader(int slot);
  virtual bool IsSlotEmpty(int slot);
  // The value stored with the save of a listed slot; this manager never delivers one.
  virtual bool GetUserValue(int slot, int& value);
  virtual bool Enumerate(const char* profile);
  // The profile whose folder holds the saves, from the moment the game makes it current; false
  // (and the profile unchanged) for a name that is not a single folder name.
  bool SetProfile(const std::string& profile);
  // One record per registered entry (one per object for the inventory); the count, -1 on failure.
  virtual int WriteRecords(CSaveOutput& file);
  // Reads one record and stages its effect (applied once the whole file has been read); returns
  // its type, or -1. Types above 5 are returned with only the type byte read. The inventory
  // records of a load are gathered into one list that replaces the whole inventory.
  virtual int ReadRecord(CSaveInput& file);
  // The reading part of Load on a save held in memory: header, thumbnail block (slot saves),
  // records. Nothing changes unless all of it reads and checks; the staged records are then
  // applied, and when one fails every change is rolled back. The thumbnail is shown last, once
  // every record has been applied.
  bool LoadFromMemory(const uint8_t* data, size_t size, bool withThumbnail);

  bool WriteThumbnail(CSaveOutput& file);
  // Reads the thumbnail block into the file image and shows it; false on a short block or a size
  // other than the manager's.
  bool ReadThumbnail(CSaveInput& file);

  // Registers a global (or, for kSaveRecordInventory, the object list) to go into every save;
  // false for a name already registered.
  bool AddEntry(const char* name, int type);
  void ClearEntries() { m_entries.clear(); }
  const std::map<std::string, int>& Entries() const { return m_entries; }

  const char* GetSlotDescription(uint32_t index) const;
  const char* FormatCurrentTime();

  int GetThumbnailWidth() const { return m_thumbnailWidth; }
  int GetThumbnailHeight() const { return m_thumbnailHeight; }
  int GetSlotCount() const { return m_slotCount; }
  bool IsThumbnailLoaded() const { return m_thumbnailLoaded != 0; }
  const std::string& GetProfile() const { return m_profile; }
  size_t GetListedSlotCount() const { return m_paths.size(); }
  // The a8r8g8b8 pictures: the one written to or read from files, and the one last shown.
  CMipImage& FileImage() { return m_fileImage; }
  CMipImage& CurrentImage() { return m_currentImage; }
  CDirectDrawSurface& DisplaySurface() { return m_displaySurface; }
  CDirectDrawSurface& CaptureSurface() { return m_captureSurface; }

  // Host paths of the saves.
  std::string ProfileFolder() const;
  std::string SlotPath(int slot) const;
  std::string QuickSavePath() const;

 protected:
  // Queues an effect of the load in progress (see CStagedRecord). A derived record reader
  // stages its own records through it.
  void StageRecord(std::unique_ptr<CStagedRecord> record) { m_staged.push_back(std::move(record)); }
  // The record types ReadRecord reads whole; a load refuses a record of any other type (its
  // payload would be read as records). A derived reader adds the types it reads.
  virtual bool HandlesRecordType(int type) const { return IsEngineRecordType(type); }
  // Whether saves carry a user block ("USR" and the int32 user value after the date). Readers
  // take saves with and without one.
  virtual bool WritesUserValue() const { return false; }
  // Whether the listing skips a numbered file that is not a valid save and goes on with the next
  // number (else it ends there). Either way a listed slot keeps its own file.
  virtual bool SkipsInvalidSaves() const { return false; }
  // The file of a temporary save (slot below -1) that Save and Load use.
  virtual std::string TemporarySavePath(int slot, int userValue) const;
  // The user value the listing read for a slot: -1 for a save without a user block and for
  // slot 0; false outside the listing.
  bool ListedUserValue(int slot, int& value) const;
  // Slots with a file name: temporary saves, the quick save and the slots the listing can hold.
  static bool IsValidSlot(int slot) { return slot >= kMinTemporarySlot && slot <= kMaxListedSlot; }
  // The path the listing gives a slot, or the slot's new path beyond it; empty for a slot
  // outside the valid range.
  std::string PathForSave(int slot) const;
  // Reads a whole save file (at most maxBytes); false when missing or too large.
  static bool ReadFileBytes(const std::string& path, uint64_t maxBytes,
                            std::vector<uint8_t>& bytes);
  // Writes bytes next to the path and renames them over it, so a failure keeps the old file;
  // true once the file and its folder entry are on the disk.
  static bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes);

 private:
  struct Header {
    int32_t recordCount = 0;
    std::string description;
    std::string date;
    int32_t userValue = -1;
  };
  bool ReadHeaderFields(CMemorySaveInput& in, Header& header) const;
  bool ReadThumbnailPixels(CSaveInput& in);
  void ShowThumbnail();
  std::string FormatDate(bool seconds);
  bool CreateSurfaces();

  std::map<std::string, int> m_entries;
  int m_thumbnailWidth = 0;
  int m_thumbnailHeight = 0;
  int m_slotCount = 0;
  CDirectDrawSurface m_displaySurface;
  CDirectDrawSurface m_captureSurface;
  CMipImage m_fileImage;
  CMipImage m_currentImage;
  std::string m_profile;
  uint8_t m_thumbnailLoaded = 0;
  uint8_t m_slot0Exists = 0;
  std::vector<std::string> m_descriptions;
  std::vector<std::string> m_paths;
  std::vector<int32_t> m_userValues;
  // The number the first slot beyond the listing saves to.
  int m_firstFreeNumber = 0;

  CSaveServices* m_services = nullptr;
  std::vector<std::unique_ptr<CStagedRecord>> m_staged;
  // The whole list the inventory records of the load in progress make, staged at the first.
  std::vector<std::string>* m_stagedInventory = nullptr;
  std::vector<uint8_t> m_pendingThumbnail;
  char m_timeText[64] = {};
};

}  // namespace Vorngen
