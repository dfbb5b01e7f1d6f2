// The screen pattern every game screen follows: a module that owns the screen's module script and
// creates, owns and deletes the screen's interface, and the interface base that owns the
// interface script, the cells and the per-frame steps the screens share.
#pragma once

#include <cstdint>
#include <memory>

#include "core/ScriptedObject.h"
#include "game/MainInterface.h"
#include "ui/Interface.h"
#include "ui/JpegItem.h"

namespace Vorngen {

class CStringManager;

// What one screen's row of the family table tells its module.
struct ScreenModuleSpec {
  const char* typeName;         // what GetPuzzle answers while the screen is up
  const char* moduleScript;     // the module's own script
  const char* interfaceScript;  // the interface's script
  int designWidth = 0;          // 0: the game size when the module is created
  int designHeight = 0;
  bool currentFirst = false;     // made current before its Create (order A), else after (order B)
  bool blackBackground = false;  // Draw fills the back buffer with opaque black
  bool drawsPrevious = false;    // Draw draws the interface under the screen
  bool passesResources = false;  // ReleaseResources and Refresh reach the interface under it
};

// What one screen's interface runs of the shared steps.
struct ScreenInterfaceSpec {
  bool lockAndHud = false;         // locks the panorama and borrows the HUD's cells
  bool backToGame = false;         // shows the HUD's back-to-game button
  bool worldSounds = false;        // the decor's and scene's sounds keep running behind
  bool hudText = false;            // the HUD's timed texts and voice skip
  bool hudHook = false;            // the HUD's per-screen hook
  bool runsScript = false;         // the interface script's Update
  bool backSound = true;           // the back-to-game button plays the HUD's back sound
  bool endsPuzzleOnBack = false;   // leaving by the back-to-game button reports "EndPuzzle"
  bool scriptBeforeCells = false;  // the script's Initialize runs before BuildScreen
  bool commandsToHud = false;      // commands the screen does not answer go to the HUD
  bool relaysDialogues = false;    // dialogues play through the HUD and its text cells
  bool drawsHudInfo = false;       // the HUD's information background under the cells
  bool hidesHudItems = true;       // the lent HUD cells start inactive

  // A screen over the game: the panorama locked and the HUD's cells borrowed, its back-to-game
  // button and its hook, the decor's and scene's sounds running behind.
  static constexpr ScreenInterfaceSpec OverTheGame() {
    ScreenInterfaceSpec spec;
    spec.lockAndHud = true;
    spec.backToGame = true;
    spec.worldSounds = true;
    spec.hudHook = true;
    return spec;
  }
  // A screen over the game that also runs the HUD's timed texts and passes it the commands it
  // does not answer.
  static constexpr ScreenInterfaceSpec WithTheHud() {
    ScreenInterfaceSpec spec = OverTheGame();
    spec.hudText = true;
    spec.commandsToHud = true;
    return spec;
  }
};

class CScreenInterface;

class CScreenModule : public CScriptedObject {
 public:
  explicit CScreenModule(const ScreenModuleSpec& spec) : m_spec(spec) {}
  ~CScreenModule() override;

  // Registers the module script, builds the interface and makes it current in the row's order,
  // then runs the module script's Initialize. False when the script cannot be registered, the
  // interface cannot be created or the Initialize handler fails: the core then closes the screen.
  bool Create() override;
  // Deletes the interface and makes the one under the screen current again.
  void Release() override;
  bool Update(int /*ms*/) override { return true; }
  void Draw() override;
  void ReleaseResources() override;
  void Refresh() override;
  void Rebuild() override {}
  bool PlayAnimSpriteNoTimeReset(const char*, const char*, int) override { return false; }
  bool PlayAnimSprite(const char*, const char*, int) override { return false; }
  int StopAnimSprite(const char*) override { return 0; }
  bool PauseAnimSprite(const char*, bool) override { return false; }

  CInterface* GetPreviousInterface() const { return m_previous; }
  CScreenInterface* GetInterface() const { return m_interface.get(); }
  const ScreenModuleSpec& GetSpec() const { return m_spec; }

 protected:
  virtual std::unique_ptr<CScreenInterface> MakeInterface(int width, int height) = 0;
  // Runs after the interface is made and before its Create.
  virtual void PrepareInterface(CScreenInterface& /*screen*/) {}

  ScreenModuleSpec m_spec;
  CInterface* m_previous = nullptr;
  std::unique_ptr<CScreenInterface> m_interface;
};

// The module of one screen: its interface class, constructed with the design size.
template <class Screen>
class CScreenModuleOf : public CScreenModule {
 public:
  using CScreenModule::CScreenModule;
  Screen* GetScreen() const { return static_cast<Screen*>(m_interface.get()); }

 protected:
  std::unique_ptr<CScreenInterface> MakeInterface(int width, int height) override {
    return std::make_unique<Screen>(width, height);
  }
};

class CScreenInterface : public CInterface {
 public:
  CScreenInterface(int width, int height, const ScreenInterfaceSpec& spec)
      : CInterface(width, height), m_spec(spec) {}
  ~CScreenInterface() override;

  // The shared creation: the lock and the HUD when the row says so, the base, the screen's own
  // cells (BuildScreen), then the script's Initialize. False when the base fails.
  bool Create(const char* scriptFile) override;
  // The shared steps of the frame in their order; the result is the interface script's Update
  // as a flag (its number not 0) where the screen runs it.
  bool Update(int ms) override;
  // The background, the screen's own drawing (DrawScreen), the HUD's information background
  // where the row says so, then the cells.
  void Draw() override;
  // The base's surfaces, then the background's.
  void ReleaseResources() override;
  void Refresh() override;
  // Gives the HUD's cells back, then the base's release, the centred mouse and the panorama.
  void Release() override;
  // The back-to-game button: its sound on a left click, leaving the screen on a left release.
  void OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) override;
  // The screen's own commands (OnScreenCommand), then the HUD's where the row says so.
  const char* OnCommand(const char* command, const char* arguments) override;
  // Where the row says so, the HUD's text cells shown for a subtitled line and the HUD's
  // dialogue; otherwise the base's.
  bool PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                  CSoundManagerEx* soundManager) override;
  void EndDialog() override;

  // Reports the puzzle's end to the current scene's script ("EndPuzzle" with the type name),
  // then asks the core to close the screen.
  static void EndPuzzle(const char* typeName);
  // Only the report: "EndPuzzle" with the type name to the current scene's script.
  static void NotifyPuzzleEnd(const char* typeName);
  // The cursor slot through the HUD's script, as the scripts' ChangeCursor asks for it.
  static void ChangeCursor(int slot);

  const ScreenInterfaceSpec& GetInterfaceSpec() const { return m_spec; }
  CJpegItem* GetBackground() const { return m_background.get(); }

 protected:
  // The screen's own cells and items, built in the root cell after the base's Create.
  virtual bool BuildScreen() { return true; }
  // The screen's own drawing, before the cells.
  virtual void DrawScreen() {}
  // The screen's own step, between the HUD's and the script's.
  virtual void UpdateScreen(int /*ms*/) {}
  // The screen's own commands; null for a command it does not know.
  virtual const char* OnScreenCommand(const char* /*command*/, const char* /*arguments*/) {
    return nullptr;
  }
  // The screen's own events; the back-to-game button is handled before.
  virtual void OnScreenEvent(CLayoutCell* /*cell*/, int /*code*/, intptr_t /*argument*/) {}
  // The decor's and scene's sounds, when the core has them.
  static void UpdateWorldSounds();
  bool IsCreated() const { return m_created; }
  bool InitializeOwnScript();
  // Lends the HUD's cells to the root cell, or gives them back; each only once in turn.
  void LendHud(CCompositeCell* root);
  void ReturnHud(CCompositeCell* root);

  CStringManager* m_strings = nullptr;
  CMainInterface* m_hud = nullptr;  // the core's main interface when it is the HUD
  HudPageState m_hudState;          // the HUD's state while its cells are lent
  // The screen's picture under everything it draws; the screen makes and destroys it.
  std::unique_ptr<CJpegItem> m_background;

 private:
  // The HUD's parts the screens use; nothing without a HUD.
  void UpdateHudText(int ms);
  void UpdateHudForScreen(int ms);
  void PlayHudBackSound();
  void DrawHudInfo();
  bool IsHudSubtitleNeeded(const char* name, int replyId);
  // The HUD's text background and scroll arrows (the arrows not hit-testable while shown).
  void ShowHudTextCells(bool shown);

  ScreenInterfaceSpec m_spec;
  bool m_created = false;
  bool m_locked = false;
  bool m_lent = false;
};

}  // namespace Vorngen
