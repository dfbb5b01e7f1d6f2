// The assembly workshop ("Atelier"): the inventory's tabs, the row of newly obtained objects, the
// object in hand, the combination pane with its flights and state machine, the workshop's
// buttons, marks and avatar, its commands and its mouse events. All inventory data lives in the
// program-wide inventory state, so closing the workshop loses nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/inventory/InventoryObject.h"
#include "game/screens/ScreenModule.h"

namespace Vorngen {

class CCombiManager;
struct CCombiElement;
class CAtelierModule;
class CSprItem;
class CTxtItem;

// One object moving across the workshop; its item is owned by the record.
struct CFlyingObject {
  CInventoryObject object;
  std::unique_ptr<CSprItem> item;
  CLiveCell target;
  bool toCaph = false;
};

class CAtelierInterface : public CScreenInterface {
 public:
  // Combination states.
  enum : int32_t {
    kIdle = 0,
    kShowing = 1,
    kResultsLeave = 2,
    kLanding = 3,
    kComic = 4,
    kScreen = 5,
    kArmTimer = 6,
    kFlyingIn = 7,
    kVoice = 8,
    kOutcomeVoice = 9,
  };
  // Decomposition states.
  enum : int32_t {
    kDecompIdle = 0,
    kDecompShowing = 1,
    kDecompPartsLeave = 2,
    kDecompLanding = 3,
  };
  static constexpr int kDefaultCursor = 8;
  static constexpr int kHoverCursor = 10;
  static constexpr int kAvatarCursor = 11;
  static constexpr int kCarryCursor = 15;

  CAtelierInterface(int width, int height);
  ~CAtelierInterface() override;

  // Mutes the 3D sound effects while the workshop is up, then the shared creation.
  bool Create(const char* scriptFile) override;
  void Release() override;
  void ReleaseResources() override;
  void Refresh() override;
  // The screen, then the objects in flight over it.
  void Draw() override;
  void OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) override;
  const char* OnCommand(const char* command, const char* arguments) override;
  bool PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                  CSoundManagerEx* soundManager) override;
  void EndDialog() override;

  void SetModule(CAtelierModule* module) { m_module = module; }
  void SetPreviousInterface(CInterface* previous) { m_previous = previous; }

  // Lands every flight at once: its object reaches the caph row (or the avatar), nothing is lost.
  void LandAllFlights();
  // Closes the workshop: the hand goes back to the HUD, the scene hears of a changed hand.
  void QuitWorkshop();

  // ---- state read by the tests ----
  int32_t GetCombiState() const { return m_combiState; }
  int32_t GetCombiTimer() const { return m_combiTimer; }
  int32_t GetDecompositionState() const { return m_decompState; }
  int32_t GetDecompositionTimer() const { return m_decompTimer; }
  bool IsInteractive() const { return m_interactive; }
  int32_t GetCursorIndex() const { return m_cursorIndex; }
  size_t GetFlightCount() const { return m_flights.size(); }
  int32_t GetAvatarFrame() const { return m_avatarFrame; }
  int32_t GetMark(int k) const { return m_marks[static_cast<size_t>(k)]; }
  int32_t GetVoiceTextId() const { return m_voiceTextId; }
  const std::string& GetVoiceSpeaker() const { return m_voiceSpeaker; }
  const std::string& GetLastSound() const { return m_lastSound; }
  CLayoutCell* FindWorkshopCell(const char* name) const;
  CLayoutCell* GetUnmountCell() const { return m_unmount; }

 protected:
  bool BuildScreen() override;
  void UpdateScreen(int ms) override;

 private:
  CCombiManager* Combis() const;
  // What Release undoes of a created workshop.
  void ReleaseScreen();
  CLayoutCell* AddCell(const char* name, int x, int y, int w, int h, int hintId, CItem* item,
                       bool placesItem);
  CSprItem* NewSprite(const char* name, const char* file, int period = -1);
  CLayoutCell* AddButton(const char* cell, int x, int y, int w, int h, int hintId,
                         const char* button, const char* file, int captionId,
                         const char* caption = nullptr);
  void PlaySound(const char* name);
  void ShowTextId(int id);
  void ShowText(const char* text);
  void ShowTimed(const std::string& text, int ms, uint32_t color);
  void ShowTimedId(int id, int ms, uint32_t color);
  std::string Text(int id) const;
  std::string NameText(const std::string& object) const;

  // Grid, tabs, caph and pane.
  void BuildTabCells();
  void RemoveTabCells();
  void SelectTab(CLayoutCell* cell);
  void RefreshCaphCells();
  // The five pane cells and their punctuation from the current combination, or from the
  // current decomposition.
  void RefreshPane(bool decomposition);
  void RefreshCombiPane() { RefreshPane(false); }
  void ClearPunctuation();
  bool FindGridPlace(CLayoutCell* cell, int& column, int& row) const;
  int FindPanePosition(CLayoutCell* cell) const;

  // The hand.
  // The HUD no longer shows the hand: the workshop carries it on the cursor.
  void HideHudHand();
  void PickUpDraggedItem();
  void AttachDraggedItemToCursor();
  void TakeInHand(const CInventoryObject& object, CLayoutCell* from);
  void ClearHandAfterUse();
  void TakeFromGridCell(CLayoutCell* cell);
  void PutHandInGridCell(CLayoutCell* cell);
  void TakeFromCaph(CLayoutCell* cell);
  void OnEmptyCaphClick();
  void OnPaneCellClick(CLayoutCell* cell);
  void StoreAllCaphObjects();
  void UnmountHandObject();
  void ConvertHandObject(const std::string& name);
  // Takes the object in hand apart when a combination made it; false when none can.
  bool DecomposeHandObject();

  // Combinations.
  bool CombineHandWith(const CInventoryObject& target, CLayoutCell* cell,
                       const std::string& emptyName, int emptyHint);
  void SendIntoPane(const CInventoryObject& hand, int handSlot, const CInventoryObject& target,
                    CLayoutCell* cell, int targetSlot, const std::string& emptyName, int emptyHint);
  std::string FindOverstockedResult(int32_t serial);
  void RefuseOverstocked(const std::string& name);
  void CompleteCurrentCombination();
  void RecordPerformedCombination();
  int32_t PlayCombiOutcome(const std::string& rule);
  std::string BuildCombiInfoText();
  void RunCombiStateMachine();
  // Where an element leaving the pane flies (the element, whether it is a result); null: its
  // item is deleted.
  using PaneTarget = std::function<CLayoutCell*(const CCombiElement&, bool)>;
  // Each element shown flies to its target (onto the pile when that is caph cell 0) or loses
  // its item; the pane cells are named empty with that prefix.
  void EmptyPane(int32_t serial, const char* emptyName, const PaneTarget& target);
  void UpdateCombiArrows();
  void StepCombiNavigation(bool up);

  // Decompositions.
  void StartDecomposition();
  void RunDecompositionStateMachine();
  std::string BuildDecompositionInfoText();

  // Flights.
  void StartFlight(const CInventoryObject& object, std::unique_ptr<CSprItem> item, float x, float y,
                   CLayoutCell* target, bool toCaph);
  void StartFlightFromCell(const CInventoryObject& object, CLayoutCell* source, CLayoutCell* target,
                           bool toCaph);
  void UpdateFlights();
  void Land(CFlyingObject& flight);

  // Text and marks.
  // The HUD's cells lent to the workshop and set for it, at creation and back from a sub-screen.
  void LendHudCells();
  // Both the scroll and the HUD text item's first line back to the top.
  void ResetTextScroll();
  // The HUD's active text area's item; null when there is none.
  CTxtItem* HudTextItem() const;
  void ShowHandInfoText();
  void UpdateTextArrows();
  void ScrollInfoText(bool up);
  void SetMarkSprite(CLayoutCell* cell, int value);
  void UpdateShutter();
  void LeaveForScreen(const char* screen);
  void DisableCell(CLayoutCell* cell);
  void OnEnterLeave(CLayoutCell* cell, bool enter);

  CAtelierModule* m_module = nullptr;
  CInterface* m_previous = nullptr;
  std::unique_ptr<CSprItem> m_unknown;  // source of the question-mark copies
  std::unique_ptr<CSprItem> m_punct;    // source of the plus and equals signs
  CLayoutCell* m_avatar = nullptr;
  std::array<CLayoutCell*, 4> m_markCells{};
  CLayoutCell *m_menu = nullptr, *m_journal = nullptr, *m_bricolage = nullptr,
              *m_ideogramme = nullptr, *m_enquete = nullptr;
  CLayoutCell *m_objectivesFrame = nullptr, *m_objectives = nullptr;
  CLayoutCell *m_unmount = nullptr, *m_shutter = nullptr;
  CLayoutCell *m_up = nullptr, *m_down = nullptr;
  CLayoutCell* m_storeAll = nullptr;
  std::vector<CLayoutCell*> m_tabs;
  bool m_built = false;
  int32_t m_returnCountdown = 0;
  std::string m_pendingScreen;
  int32_t m_shutterState = 0, m_lastPendingCount = 0;
  int32_t m_combiState = kIdle, m_combiTimer = -1;
  int32_t m_decompState = kDecompIdle, m_decompTimer = -1;
  bool m_sfx3dMuted = false;
  std::vector<CFlyingObject> m_flights;
  int32_t m_cursorIndex = kDefaultCursor;
  bool m_interactive = true;
  std::string m_comicScript;
  int32_t m_avatarFrame = 0;
  int32_t m_textScroll = 0, m_textLines = 0;
  std::array<int32_t, 4> m_marks{};
  int32_t m_voiceTextId = -1;
  std::string m_voiceSpeaker;
  std::string m_lastSound;
  std::string m_answer;
};

class CAtelierModule : public CScreenModuleOf<CAtelierInterface> {
 public:
  static const ScreenModuleSpec kSpec;
  explicit CAtelierModule(const char* /*name*/) : CScreenModuleOf(kSpec) {}
  void Release() override;

 protected:
  void PrepareInterface(CScreenInterface& screen) override;
};

}  // namespace Vorngen
