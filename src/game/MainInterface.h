// The in-game interface (the HUD): the one interface that lives for the whole game and that every
// game screen borrows. Its dialogue text areas, info line, held-object and taken-object frames,
// back-to-game button, text-scroll arrows, five gauges, money and QI counters, the look-at view,
// the combination manager and the player's object list.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "game/dialog/DialogManager.h"
#include "game/dialog/Voice.h"
#include "image/Color.h"
#include "ui/Interface.h"
#include "world/Panorama.h"

namespace Vorngen {

class CCombiManager;
class CCompositeCell;
class CSaveInput;
class CStagedRecord;
class CSaveOutput;
class CHeldObjectFrame;
class CHudItem;
class CSprItem;
class CTxtItem;

// What a screen keeps while it borrows the HUD's cells: the text-area kind and the active flags.
struct HudPageState {
  bool dialogue1 = false, dialogue2 = false, dialogue3 = false, backToGame = false;
  int32_t textAreaKind = -1;
  bool txtUp = false, txtDown = false, fondDuTexte = false, inHand = false, taken = false,
       bidon = false, sablier = false, altimetre = false, capsuleSpeed = false, argent = false,
       qi = false, txtInfo = false;
};

class CMainInterface;

// One row of the HUD's command handler: a command name (matched in any letter case) and what runs
// it on the argument text; the result is a text or null for none.
struct HudCommandRow {
  const char* name;
  const char* (*run)(CMainInterface& hud, const char* args);
};

// The HUD's rows: its texts, counters, gauges and inventory queries (HudCommands.cpp), and the
// dialogue rows (HudDialogCommands.cpp). Names are unique across both.
std::span<const HudCommandRow> HudCommandRows();
std::span<const HudCommandRow> HudDialogCommandRows();

class CMainInterface : public CInterface, public CDialogDisplay {
 public:
  static constexpr int kDesignWidth = 1024;
  static constexpr int kDesignHeight = 768;
  static constexpr int kMaxObjects = 500;
  static constexpr uint32_t kShadeColor = 0x80000000u;

  CMainInterface(int screenWidth = kDesignWidth, int screenHeight = kDesignHeight);
  ~CMainInterface() override;

  // The core's main interface when it is a HUD, else null.
  static CMainInterface* Get();

  // ---- overrides of the interface ----
  void Release() override;
  bool Update(int ms) override;
  void Draw() override;
  void ReleaseResources() override;
  void Refresh() override;
  bool Create(const char* scriptFile) override;
  bool Reload() override;
  bool AddObject(CItem* item) override;
  bool RemoveObject(const char* name) override;
  // The listed object of that name while the inventory holds such an object.
  CItem* FindObject(const char* name) override;
  // The object in hand, also shown in "InHand".
  void SetDragged(CItem* item) override;
  void UndoDrag() override;
  void ShowCursor(bool shown) override;
  // Only while the interface is visible.
  void OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) override;
  // The first row of the HUD's tables of that name runs; an unknown name gives no result.
  const char* OnCommand(const char* command, const char* arguments) override;
  // Keeps a command's result text until the next command.
  const char* Answer(std::string text);

  // ---- what screens use ----
  void InterfaceInit() { m_maxObjects = kMaxObjects; }
  // Lends the HUD's cells to the page (each once, never owned by it) and records their state.
  void AttachHudToPage(CCompositeCell* page, HudPageState& state);
  // Puts the recorded state back and takes every HUD cell out of the page; with clear, empties
  // the active text area.
  void DetachHudFromPage(CCompositeCell* page, const HudPageState& state, bool clear);
  void HideHudItems();
  void ShowBackToGame(bool shown);
  void PlayBackSound();
  void UpdateForScreen(int /*ms*/) {}
  int32_t GetQI() const { return m_qi; }
  bool AddItemToInventory(const char* name);
  bool LeaveDraggedItem();
  // Turns the panorama towards the current scene's item of that name; nothing when there is no
  // such item or scene.
  void LookAt(const char* itemName, bool smooth);
  void ImmediateLookAt(const char* itemName) { LookAt(itemName, false); }
  // Captures a save thumbnail, clears the info line, the hand and the "Taken" frame, puts the
  // active text area away and opens the workshop screen.
  void OpenInventory();
  void ForwardUndoDrag() { UndoDrag(); }
  void ForwardClearObjects() { CInterface::ClearObjects(); }

  // ---- events to the HUD's own script ----
  bool RaiseSoundEvent(const char* name, int value);
  bool RaiseVoixOffEvent(const char* character, int value);
  bool RaiseEffectLegereteEvent();
  bool RaiseQIEvent(int amount);
  bool RaiseChangeQIEvent(const char* source);
  bool RaiseSaveEvent();
  bool RaiseLoadEvent();

  // ---- text areas (HudTexts.cpp) ----
  void SelectTextArea(int kind);
  int32_t GetTextAreaKind() const { return m_textAreaKind; }
  bool DisplayTextString(const char* text, const CColor& color, int vertical);
  bool DisplayTextId(int textId, const CColor& color, int vertical);
  void DisplayTimedText(const char* text, int durationMs, const CColor& color);
  void DisplayTimedTextId(int textId, int durationMs, const CColor& color);
  void UpdateTimedText(int ms = 0);
  void DrawTextAreaBackground();
  // The active text area's active flag; any call makes a later selected area shown.
  void DisplayDialog(bool active);
  bool IsTextAreaShown() const { return m_textAreaShown; }

  // ---- info line ----
  void DisplayInfoText(const char* text, const CColor& color);
  void DisplayInfoId(int textId, const CColor& color);
  void DisplayTimedInfoText(const char* text, int durationMs, const CColor& color);
  void DisplayTakenInfoText(const char* text, const CColor& color);
  void UpdateTimedInfo();
  // The info line shows the taken object's text.
  bool IsTakenInfoShown() const { return m_takenInfo; }
  // Shades the info line's band from its text's left edge to 5 pixels before the screen's right.
  void DrawInfoBackground();

  // ---- counters ----
  void AddArgent(int amount);
  void UpdateArgentDigits();
  void UpdateArgentCounter();
  // The money shown flag; a pending amount is applied at once.
  void DisplayArgent(bool shown);
  // The money at once; a pending amount is dropped.
  void SetArgent(int money);
  int32_t GetArgent() const { return m_money; }
  void AddQI(int amount);
  void UpdateQIDigits();
  void UpdateQICounter();
  // The QI shown flag; a running animation stops with its amount still pending.
  void DisplayQI(bool shown);
  // The QI at once; a pending amount is dropped.
  void SetQI(int qi);
  // On, the QI sprite blinks; off, it stops on frame 0.
  void HighlightQI(bool on);

  // ---- gauges ----
  // -1 keeps a value; a period of 0 or less is refused (the period keeps its value). Clips the
  // bar to the band between the bounds and arms the gauge.
  void SetJump(int low, int high, int period);
  void DisplayJump(bool shown);
  bool IsJumpShown() const { return m_jumpShown; }
  void UpdateJumpGauge(int ms);
  // -1 below the low bound, 1 above the high bound, else 0.
  int IsJumpOK() const;
  int32_t GetJumpValue() const { return m_jumpValue; }
  int32_t GetJumpPeriod() const { return m_jumpPeriod; }
  void DisplayBidon(bool shown);
  void SetBidonLevel(int level);
  void SetBidonMaxLevel(int maximum) { m_bidonMax = maximum; }
  void DisplaySablier(bool shown);
  void SetSablierLevel(int level);
  void SetSablierMaxLevel(int maximum) { m_sablierMax = maximum; }
  void DisplayAltimetre(bool shown);
  void SetAltimetreLevel(int level);
  void SetAltimetreMaxLevel(int maximum) { m_altimetreMax = maximum; }
  void DisplayCapsuleSpeed(bool shown);
  void SetCapsuleSpeed(int frame);

  // ---- dialogue display and voice-over (HudDialog.cpp) ----
  // Keeps the sound manager for the reply, hides the cursor, locks the interaction and plays the
  // reply: mode -1 shows its subtitle here, a mode below -1 none (and marks the reply playing).
  bool PlayDialog(const char* speaker, int mode, int textId, const CColor* color,
                  CSoundManagerEx* sounds) override;
  // The cursor back where the last PlayDialog found it, then ShowChoices.
  bool ShowDialogChoices(const char* speaker, int mode, int id1, int id2, int id3, int id4,
                         const CColor* colour1, const CColor* colour2) override;
  // Hides the text area, unlocks the interaction, gives the cursor back; out of the QCM mode.
  void EndDialog() override;
  // The subject list as links in the multiple-choice area, the cursor shown at the centre.
  void ShowSubjects() override;
  // The dialogue manager's waiting or running retort: its voice through the core's sound
  // manager, and its subtitle in the speaker's colour when one is needed.
  void PlayCurrentRetort() override;
  // The voice, then (for a mode of 0 or more) the subtitle when one is needed.
  bool PlayReply(const char* speaker, int mode, int textId, const CColor* color,
                 CSoundManagerEx* sounds);
  // The lines of the ids up to the first -1 as links; with a first id of -1 the area keeps its
  // text.
  bool ShowChoices(const char* speaker, int mode, int id1, int id2, int id3, int id4,
                   const CColor* colour1, const CColor* colour2);
  // Plays the voice of the text id as the sound named by the id in decimal (its own file, else
  // the babble); false for an unknown id, no sound manager, or a sound that cannot be made or
  // played (the same id while its sound still exists). Marks the reply playing.
  bool PlayVoice(const char* speaker, int mode, int textId, const CColor* color,
                 CSoundManagerEx* sounds);
  // Stops the playing voice once (nothing while the cursor is shown); true when it stopped.
  bool StopVoice();
  // False with no reply playing; true without stopping anything while choices are shown.
  bool SkipVoiceOff();
  // Every frame: the left button or Space, just pressed, skips the voice.
  void CheckSkipVoiceOff();
  bool IsSubtitleNeeded(const char* speaker, int textId) const;
  std::string BuildReplyText(int textId, const char* speaker) const;
  static void ScrambleText(std::string& text) { Vorngen::ScrambleText(text); }
  bool IsReplyPlaying() const { return m_dialogPlaying; }
  bool IsChoicesShown() const { return m_choicesShown; }
  bool IsVoiceStopping() const { return m_voiceStopping; }
  CSoundManagerEx* GetDialogueSounds() const { return m_dialogueSounds; }

  // ---- interface states of a save file ----
  bool SaveInterfaceStates(CSaveOutput& file);
  bool LoadInterfaceStates(CSaveInput& file);
  // Section 8 read whole into a record that applies it once the save has been read; null when
  // the section is short or damaged.
  std::unique_ptr<CStagedRecord> ReadInterfaceStates(CSaveInput& file);

  // ---- state read by the screens, the commands and the tests ----
  CLayoutCell* GetActiveTextArea() const { return m_activeTextArea; }
  CHudItem* GetDialogueArea(int kind) const;
  CLayoutCell* GetHudCell(const char* name) const;
  CHeldObjectFrame* GetInHand() const { return m_inHand; }
  CHeldObjectFrame* GetTaken() const { return m_taken; }
  CSprItem* GetJumpCursor() const { return m_jumpCursor.get(); }
  CItem* GetTakenObject() const { return m_takenObject; }
  const ViewRecord& GetLookAtView() const { return m_view; }
  CCombiManager* GetCombiManager() const { return m_combiManager; }
  bool IsCursorShown() const { return m_cursorShown; }
  bool IsQcm() const { return m_qcm; }
  void SetQcm(bool on) { m_qcm = on; }
  bool IsInteractionLocked() const { return m_interactionLocked; }
  void SetInteractionLocked(bool on) { m_interactionLocked = on; }
  int32_t GetTimedTextStart() const { return m_timedTextStart; }
  int32_t GetTimedInfoStart() const { return m_timedInfoStart; }
  std::map<int32_t, int32_t>& RetortPrices() { return m_retortPrices; }

 private:
  // One cell of the layout: a cell of that class added to the parent with its sprite (when the
  // data holds its file).
  template <class Cell>
  Cell* AddSpriteCell(CCompositeCell* parent, const char* name, float x, float y, float width,
                      float height, int hintId, const char* spriteName, const char* file,
                      int period = -1);
  CLayoutCell* AddButtonCell(const char* name, float x, float y, float width, float height,
                             int hintId, const char* buttonName, const char* file, float bx,
                             float by);
  CHudItem* AddTextArea(const char* name, float x, float y, float width, float height,
                        const char* itemName, bool links);
  // The sprite a cell holds, null when it holds none.
  static CSprItem* CellSprite(CLayoutCell* cell);
  // Sets the current frame of the cell's sprite when the sprite has such a frame.
  static void SetCellFrame(CLayoutCell* cell, int frame);
  static void SetActive(CLayoutCell* cell, bool active);
  bool RaiseEvent(const char* name, const char* event, int value);
  // The number of saves of the current profile's listing.
  int CountProfileSaves();
  void OpenWorkshopOnRightClick();
  // Clips a level bar of that many rows to the level (nothing of it for a maximum of 0).
  static void ClipLevelBar(CCompositeCell* gauge, CLayoutCell* bar, int level, int maximum,
                           int rows);
  void SetQIBlinking(bool on);
  // Locks panorama panning and the mouse of zones and sprites, once.
  void LockInteraction();
  // The reply's text in the active area when a subtitle is needed (true), else the area hidden.
  bool ShowReplyText(const char* speaker, int textId, const CColor& color);

  CLayoutCell* m_activeTextArea = nullptr;
  CHudItem* m_dialogue[3] = {nullptr, nullptr, nullptr};
  CLayoutCell* m_backToGame = nullptr;
  CHeldObjectFrame* m_inHand = nullptr;
  CHeldObjectFrame* m_taken = nullptr;
  CLayoutCell* m_txtUp = nullptr;
  CLayoutCell* m_txtDown = nullptr;
  CLayoutCell* m_fondDuTexte = nullptr;
  CLayoutCell* m_txtInfo = nullptr;
  bool m_textAreaShown = false;
  bool m_backToGameShown = false;
  int32_t m_textAreaKind = -1;
  CCombiManager* m_combiManager = nullptr;
  bool m_qcm = false;
  bool m_choicesShown = false;
  CItem* m_draggedObject = nullptr;
  CItem* m_takenObject = nullptr;
  int32_t m_savedMouseX = 0, m_savedMouseY = 0;
  bool m_cursorShown = true;
  bool m_interactionLocked = false;
  bool m_voiceStopping = false;
  CSkipVoiceEdge m_skipEdge;
  CSoundManagerEx* m_dialogueSounds = nullptr;
  ViewRecord m_view;
  int32_t m_timedTextStart = -1, m_timedTextDuration = -1;
  int32_t m_timedInfoStart = -1, m_timedInfoDuration = -1;
  bool m_takenInfo = false;
  std::map<int32_t, int32_t> m_retortPrices;

  // Jump gauge.
  CLayoutCell* m_jump = nullptr;
  CLayoutCell* m_jumpClic = nullptr;
  std::unique_ptr<CSprItem> m_jumpCursor;
  bool m_jumpShown = false;
  int32_t m_jumpLow = 40, m_jumpHigh = 60, m_jumpPeriod = 5000;
  int32_t m_jumpValue = -1;
  bool m_jumpUp = true;
  int32_t m_jumpPhaseStart = 0;
  // Can, hourglass, altimeter, capsule speed.
  CCompositeCell* m_bidon = nullptr;
  CLayoutCell* m_bidonLevel = nullptr;
  bool m_bidonShown = false;
  int32_t m_bidonLevelValue = 100, m_bidonMax = 100;
  CCompositeCell* m_sablier = nullptr;
  CLayoutCell* m_sablierLevel = nullptr;
  CLayoutCell* m_sablierItem = nullptr;
  bool m_sablierShown = false;
  int32_t m_sablierLevelValue = 100, m_sablierMax = 100;
  CCompositeCell* m_altimetre = nullptr;
  CLayoutCell* m_altimetreCursor = nullptr;
  bool m_altimetreShown = false;
  int32_t m_altimetreLevel = 100, m_altimetreMax = 100;
  CCompositeCell* m_capsuleSpeed = nullptr;
  CLayoutCell* m_capsuleSpeedCursor = nullptr;
  bool m_capsuleSpeedShown = false;
  // Money counter.
  CCompositeCell* m_argent = nullptr;
  CLayoutCell* m_argentDigits[4] = {nullptr, nullptr, nullptr, nullptr};
  bool m_argentShown = false;
  int32_t m_money = 0, m_moneyPending = 0, m_moneyStart = -1;
  // QI counter.
  CCompositeCell* m_qiCell = nullptr;
  CLayoutCell* m_qiDigits[3] = {nullptr, nullptr, nullptr};
  bool m_qiShown = false;
  bool m_qiHighlight = false;
  int32_t m_qi = 0, m_qiPending = 0, m_qiStart = -1;
  std::string m_answer;
};

}  // namespace Vorngen
