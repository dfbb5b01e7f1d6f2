// The game object: the engine's one core object. It starts the game with its profile, answers
// the core's hooks for what is particular to this game (screens, transitions, commands, the disc
// prompt, the skip of a video), and owns the music, the colour filter and the profiles.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/screen/ScreenFill.h"
#include "engine/Core.h"
#include "game/GameSaveManager.h"
#include "game/Shooter.h"
#include "game/stores/CombiHistory.h"
#include "game/stores/DistribCatalogue.h"
#include "game/stores/IdeogramBook.h"
#include "game/stores/Journal.h"
#include "image/Color.h"

namespace Vorngen {

class CMusicManager;
class CGameCore;

// One row of the screen factory: a screen name (matched in any letter case) and what makes its
// module. The maker gets the name as given.
struct GameScreenRow {
  const char* name;
  CScriptedObject* (*make)(const char* name);
};

// One row of the command handler: a command name, whether it must match exactly (else in any
// letter case), and what runs it; the result is a text or null for none. A row without code
// names a command whose object the game does not have yet: it is logged and does nothing.
struct GameCommandRow {
  const char* name;
  bool exactCase;
  const char* (*run)(CGameCore& game, const char* args);
};

// The first row whose name matches, or null.
const GameScreenRow* FindScreenRow(std::span<const GameScreenRow> rows, const char* name);
const GameCommandRow* FindCommandRow(std::span<const GameCommandRow> rows, const char* name);

// The game's rows (GameScreens.cpp, GameCommands.cpp).
std::span<const GameScreenRow> GameScreenRows();
std::span<const GameCommandRow> GameCommandRows();

// The section of a profile's "config.ini" that holds its options.
inline constexpr const char* kProfileSection = "OPTIONS";

class CGameCore : public CCore {
 public:
  static constexpr int kStartupCursor = 14;
  static constexpr uint32_t kDefaultFilterColor = 0x80000000;

  explicit CGameCore(const std::string& exeFolder);
  ~CGameCore() override;

  // The game object when it is the core instance, else null (never creates one).
  static CGameCore* Get();

  // Creates the engine over the creation record, then the first profile, the colour filter,
  // the menu, the cursor, the profile made current, the start screen and the music.
  bool Start(const CoreCreateParams& params);

  // ---- the core's hooks ----
  bool Destroy() override;
  CScriptedObject* CreateModule(const char* name) override;
  CTransition* CreateTransition(int kind) override;
  const char* OnCommand(const char* name, const char* args) override;
  void OnFrame(bool complete) override;
  void OnFrameBegin() override;
  void OnReleaseDevice() override;
  void OnRestoreDevice() override;
  void OnReInitGame() override;
  // The core's frame-rate text; while S is held in developer mode, the scene's name, the
  // script's "nQI", the mouse position and the memory the scene's items and sprites hold, at the
  // top right; then the shooter's step, every frame.
  int DrawFps(const double stats[3]) override;
  // A press of the left button or of Space skips once; a click held from before never skips.
  bool IsSkipPressed(const char* name, bool once) override;
  std::string GetMediaPromptText(int disc) override;
  std::string GetMediaPromptCaption() override;
  // The drive index (2 for c: to 25 for z:) whose volume label is the disc's, 0 when none.
  int FindMediaDrive(int disc) override;
  // The volume label of the drive at the index (2 c: .. 25 z:); false when it has none. This
  // system has no drive letters, so it never finds one: a disc is never found in a drive.
  virtual bool ReadDriveLabel(int driveIndex, std::string& label);

  // ---- screens ----
  void OpenMsgBox(int textId, int button1, int button2, int button3);
  void OpenComics(const std::string& script);

  // ---- colour filter ----
  bool IsColorFilterEnabled() const { return m_filterEnabled; }
  void EnableColorFilter(bool on) { m_filterEnabled = on; }
  void SetColorFilter(uint32_t argb);
  uint32_t GetColorFilter() const { return m_filterColor.value; }

  // ---- the shooter and the data of the journal, the book, the history and the vending machine
  CShooter& GetShooter() { return m_shooter; }
  CJournal& GetJournal() { return m_journal; }
  CIdeogramBook& GetIdeogramBook() { return m_ideograms; }
  CCombiHistory& GetCombiHistory() { return m_history; }
  CDistribCatalogue& GetDistribCatalogue() { return m_catalogue; }

  // ---- music, transition, input ----
  CMusicManager* GetMusicManager() const { return m_music.get(); }
  CTransition* GetGameTransition() const { return m_gameTransition.get(); }
  int GetRightHoldTime() const { return m_rightHoldMs; }
  int GetIntroVideosLeft() const { return m_introVideosLeft; }
  void SetIntroVideosLeft(int n) { m_introVideosLeft = n; }

  // ---- profiles (Profiles.cpp) ----
  // The "Users" folder beside the data root, and a profile's folder in it.
  std::string UsersFolder();
  std::string ProfileFolder(const std::string& profile);
  // Makes the profile's folder and options file when the folder does not exist; false when it
  // exists, cannot be made or the name is not a folder name. A folder that exists gets the
  // options it lacks.
  bool CreateProfile(const std::string& name);
  // At start: removes what interrupted writes left beside the engine's configuration and in the
  // profile folders, and gives every profile the options it lacks, keeping those it has.
  void RepairProfiles();
  // Makes the profile current and applies its options; false for a name that is not a folder
  // name, which changes nothing.
  bool SetProfile(const std::string& name);
  const std::string& GetProfileName() const { return m_profileName; }
  // One key of the profile's [OPTIONS]: false, leaving value as it was, when empty or missing.
  bool ReadProfileKey(const std::string& profile, const char* key, std::string& value);
  // False for a key or value that the options file cannot hold as one line of one key, and
  // when the file cannot be written (logged with the reason); the file is then as it was.
  bool WriteProfileKey(const std::string& profile, const char* key, const char* value);
  int GetProfileCount() const;
  // The profile folders of the Users folder, by whole name; false at the end.
  bool GetFirstProfile(std::string& name);
  bool GetNextProfile(std::string& name);
  // Adds a line to the current profile's list of seen media unless a line is the same in any
  // letter case; the file is made when missing. True when the media is listed; false, logged,
  // when it cannot be (a name the list cannot hold, a full list, a failed write).
  bool AddSeenMedia(const std::string& media);
  // The current profile's list of seen media.
  std::string SeenMediaFile();
  // The list is read up to these bounds (a line counts its line feed); longer lines and what
  // lies past the bounds are skipped and logged.
  static constexpr size_t kMaxSeenMediaLine = 254;
  static constexpr size_t kMaxSeenMediaLines = 4096;
  static constexpr size_t kMaxSeenMediaBytes = size_t{1} << 20;
  struct SeenMediaList {
    std::string bytes;               // the bytes read
    std::vector<std::string> lines;  // those within the bounds, without their line ends
    size_t lineCount = 0;            // the lines read, skipped ones included
    bool complete = true;            // false when the bounds cut the file short
  };
  // Reads the list; false, logged under `where`, when the file exists but does not read. A
  // missing file is an empty list.
  bool ReadSeenMediaList(SeenMediaList& list, const char* where);
  // Applies the first character of a warp speed ('0' to '4') to the panorama speed and the
  // mouse velocity; false, changing nothing, for any other.
  static bool ApplyWarpSpeed(const char* value);

  // The text of "GetProfileVar": the last key read, empty when that key was missing.
  std::string& ProfileVarAnswer() { return m_profileVarAnswer; }

 private:
  void SetCursorLoops();
  void DrawSceneOverlay();
  // Gives the game save manager the game's sections.
  void AttachSaveSections();
  // Escape over the game opens the main menu, the game's picture kept for a save made there.
  void OpenMenuOnEscape();

  int m_rightHoldMs = -1;
  int m_introVideosLeft = 2;
  std::unique_ptr<CTransition> m_gameTransition;
  std::string m_profileName;
  std::vector<std::string> m_profileList;
  size_t m_profileNext = 0;
  CScreenFill m_filter;
  bool m_filterEnabled = false;
  CColor m_filterColor{kDefaultFilterColor};
  uint32_t m_rightPressTime = 0;
  bool m_skipLatched = false;
  bool m_escapeHeld = false;
  std::unique_ptr<CMusicManager> m_music;
  std::string m_profileVarAnswer;
  CShooter m_shooter;
  CJournal m_journal;
  CIdeogramBook m_ideograms;
  CCombiHistory m_history;
  CDistribCatalogue m_catalogue;
  std::unique_ptr<CGameSaveSection> m_journalSection;
  std::unique_ptr<CGameSaveSection> m_inventorySection;
  std::unique_ptr<CGameSaveSection> m_interfaceSection;
};

// Builds the game object, makes it the core instance and starts it on the data root with the
// main interface, the save manager, the string file and the fonts; false when the engine's
// creation fails (its reason is the core's start-up failure).
bool CreateGame(const std::string& exeFolder, const std::string& dataRoot);

}  // namespace Vorngen
