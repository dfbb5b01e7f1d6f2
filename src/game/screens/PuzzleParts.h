// What the close-up puzzle screens share: their cells and loose sprites in pixels of the
// 1024 x 768 design, sprite frames that only change when the file has them, the cursor slot sent
// every frame, the HUD's commands and sound events, and the panel of sixteen buttons of which a
// few are pressed, then checked once a timed wait with the cursor hidden has passed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/screens/ScreenModule.h"

namespace Vorngen {

class CCompositeCell;
class CJpegItem;
class CLayoutCell;
class CMainInterface;
class CSprItem;

namespace puzzle {

constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 768;
constexpr int kPointingCursor = 12;
constexpr int kArrowCursor = 8;

// A rectangle in pixels of the design size.
struct PixelRect {
  int x, y, width, height;
};

// A sprite item of the file at (0, 0), not animated unless it has a frame period (then its
// animation is switched off), at that frame when the file has it; null (logged by the item)
// when the file cannot be loaded.
CSprItem* MakeSprite(const std::string& name, const char* file, int frame, int period = -1);
// A cell of the root (anchor 0, no hint, resizable, no outline) holding the sprite, placement
// 16, visible and active; centred places the sprite by the cell's centre. The cell is made
// even when the sprite is not.
CLayoutCell* AddSpriteCell(CCompositeCell* root, const std::string& cell, const PixelRect& rect,
                           CSprItem* sprite, bool centred);
// A cell of the root without item.
CLayoutCell* AddEmptyCell(CCompositeCell* root, const char* cell, const PixelRect& rect,
                          bool centred);
// The full-screen picture, not in a cell; null when it cannot be made.
std::unique_ptr<CJpegItem> MakeBackground(const char* file);
void DestroyBackground(std::unique_ptr<CJpegItem>& background);

CSprItem* CellSprite(CLayoutCell* cell);
// The frame, when the sprite's file has that many frames.
void SetFrame(CSprItem* sprite, int frame);
void SetCellFrame(CLayoutCell* cell, int frame);
// The frame shown; -1 without a sprite.
int Frame(CLayoutCell* cell);
int Frame(CSprItem* sprite);

// The cursor slot asked of the HUD's script, as the scripts' ChangeCursor does.
void ChangeCursor(int slot);
// A command to the HUD; its answer, null without a HUD.
const char* HudCommand(CMainInterface* hud, const char* command, const char* arguments);
// "DisplayIdeogram" with the ideogram in white, -1 to clear it.
void DisplayIdeogram(CMainInterface* hud, int ideogram);
// The sound event through the HUD, with the argument 0.
void RaiseSound(CMainInterface* hud, const char* sound);
// Sees every command the screens send to the HUD (null: none); for tests.
using HudCommandObserver = std::function<void(const std::string&, const std::string&)>;
void SetHudCommandObserver(HudCommandObserver observer);

// A puzzle over the game with the HUD (ScreenInterfaceSpec::WithTheHud) that also runs its
// interface script's Update, plays dialogues through the HUD and, when asked, draws the HUD's
// information background under its cells.
ScreenInterfaceSpec ScriptedPuzzleInterfaceSpec(bool drawsHudInfo);
// The module row of a puzzle: "scp\Puzzles\NAME.scp" and "scp\Puzzles\NAMEInterface.scp",
// 1024 x 768, made current before its Create.
ScreenModuleSpec PuzzleModuleSpec(const char* typeName, const char* moduleScript,
                                  const char* interfaceScript);

// A panel of sixteen buttons in four rows of four, button k = i + 4 j at column i and row j,
// showing frame 2 k released and 2 k + 1 pressed. Pointing at a button shows its ideogram on
// the HUD's info line; the first presses of different buttons fill the pick slots; once every
// slot is taken the cursor is hidden, and a second later it comes back and the picks are
// checked: solved ends the puzzle, otherwise "P_Echec" and every button released again.
class CPickPanelInterface : public CScreenInterface {
 public:
  static constexpr int kButtons = 16;
  static constexpr int kMaxPicks = 4;
  static constexpr uint32_t kCheckWaitMs = 1000;

  // Where and how the panel is drawn: the cells' and sprites' names ("%d" the button; "%d,%d"
  // its column and row), the first cell's rectangle and the steps between columns and rows.
  struct Layout {
    const char* cellName;
    const char* spriteName;
    PixelRect first;
    int stepX, stepY;
    int picks;
    bool cursorBeforeWait;  // the cursor slot is sent before the wait is looked at
  };

  CPickPanelInterface(int width, int height, const Layout& layout);
  ~CPickPanelInterface() override;

  void Release() override;

  CLayoutCell* GetButtonCell(int k) const { return k >= 0 && k < kButtons ? m_cells[k] : nullptr; }
  // The button in the pick slot, -1 for a free one.
  int GetPick(int slot) const { return slot >= 0 && slot < kMaxPicks ? m_picks[slot] : -1; }
  bool IsChecking() const { return m_checking; }
  int GetCursorNumber() const { return m_cursor; }
  const std::array<int32_t, kButtons>& GetIdeograms() const { return m_ideograms; }

 protected:
  // The picture, the sprite file and the ideograms of the buttons, chosen by the screen.
  struct Panel {
    const char* background;
    const char* spriteFile;
    std::array<int32_t, kButtons> ideograms;
    bool backgroundShown;  // made visible, else left as the item makes it
  };
  virtual Panel ChoosePanel() = 0;
  // Whether the picks (every slot taken) solve the puzzle.
  virtual bool IsSolved(const std::array<int32_t, kMaxPicks>& picks) const = 0;

  bool BuildScreen() override;
  void UpdateScreen(int ms) override;
  void OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) override;

 private:
  int ButtonOf(const CLayoutCell* cell) const;
  bool AllPicked() const;
  void Check();
  void ReleaseOwn();

  Layout m_layout;
  std::array<CLayoutCell*, kButtons> m_cells{};
  std::array<int32_t, kButtons> m_ideograms{};
  std::array<int32_t, kMaxPicks> m_picks;
  uint32_t m_checkStart = 0;
  bool m_checking = false;  // the wait runs and the cursor is hidden
  int m_cursor = kArrowCursor;
};

}  // namespace puzzle
}  // namespace Vorngen
