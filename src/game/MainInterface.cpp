// The in-game interface: its layout, its frame, the lending of its cells to the screens' pages,
// the look-at view, the events to its script and the interface states of save files.
#include "game/MainInterface.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>

#include "core/save/SaveManager.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/GameCore.h"
#include "game/SaveStream.h"
#include "game/dialog/DialogManager.h"
#include "game/hud/HudCells.h"
#include "game/inventory/CombiManager.h"
#include "game/inventory/Inventory.h"
#include "host/Clock.h"
#include "panorama/WarpItem.h"
#include "platform/DebugLog.h"
#include "render3d/Frame.h"
#include "script/LiveObjects.h"
#include "sound/SoundManagerEx.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/ButtonItem.h"
#include "ui/items/TxtItem.h"
#include "world/Decor.h"
#include "world/Scene.h"
#include "world/SpwItem.h"
#include "world/ZoneItem.h"

namespace Vorngen {

namespace {

// Builds the in-game interface as a tree of cells under one root, most of them hidden until
// something shows them. Creation makes the cells, the combination manager and the link to the
// dialogue manager; release undoes these and resets the values for another creation. Each frame
// runs the base interface first, then timed texts, gauges, counters and object ageing, and the
// script last. A page borrows the cells through an attach call that records which were active, and
// the matching detach puts that record back. Save data of the dialogue, book, catalogue and
// history stores is read into copies and swapped in once complete.
constexpr int kHudCursor = 14;
constexpr const char* kBackSound = "MI_SndBack";
constexpr const char* kBackSoundFile = "wav\\I_Clic_Retour.wav";
constexpr const char* kWorkshopScreen = "Atelier";
constexpr uint32_t kWhite = 0x00FFFFFFu;
// Field of view of the look-at view: 76 degrees.
constexpr float kLookAtFov = 1.3264503f;

// Positions and sizes are fractions, not pixels. D divides by the side it is given, usually that
// of the parent picture: D(23, 105) is about 0.22 of a width of 105. X and Y divide by the design
// screen's sides.
constexpr float D(float design, float side) { return design / side; }
constexpr float X(float pixels) { return pixels / CMainInterface::kDesignWidth; }
constexpr float Y(float pixels) { return pixels / CMainInterface::kDesignHeight; }

}  // namespace

CMainInterface::CMainInterface(int screenWidth, int screenHeight)
    : CInterface(screenWidth, screenHeight) {}

// The class is named because a virtual call made in a destructor does not reach a derived class;
// this states which Release runs.
CMainInterface::~CMainInterface() { CMainInterface::Release(); }

// Null without a core, and also when the core's main interface is missing or of another class, so
// callers must test the result.
CMainInterface* CMainInterface::Get() {
  CCore* core = CCore::PeekInstance();
  return core ? dynamic_cast<CMainInterface*>(core->GetMainInterface()) : nullptr;
}

// ---- creation and release ----

template <class Cell>
Cell* CMainInterface::AddSpriteCell(CCompositeCell* parent, const char* name, float x, float y,
                                    float width, float height, int hintId, const char* spriteName,
                                    const char* file, int period) {
  // May be null when the sprite cannot be made. The cell is built all the same, so callers get a
  // cell pointer in either case and can set its state without a test.
  CSprItem* sprite = NewHudSprite(spriteName, file, period, 0.0f, 0.0f);
  // Without its sprite a cell that takes its size from it has none.
  if (!sprite) {
    width = std::max(width, 0.0f);
    height = std::max(height, 0.0f);
  }
  auto* cell = new Cell(name, x, y, width, height, 0, hintId, true, false);
  if (sprite) {
    cell->SetItem(sprite);
    cell->m_placement = 16;
    cell->m_autoPlace = false;
  }
  // With a null parent the cell belongs to no tree yet, and the caller must add it itself, as
  // Create does for the money and QI cells.
  if (parent) parent->AddCell(cell);
  return cell;
}

// Builds a button in a cell under the root. A missing picture or a failed creation leaves the cell
// without an item, but the cell is still added and returned, so the layout and the callers'
// pointers hold.
CLayoutCell* CMainInterface::AddButtonCell(const char* name, float x, float y, float width,
                                           float height, int hintId, const char* buttonName,
                                           const char* file, float bx, float by) {
  auto* cell = new CLayoutCell(name, x, y, width, height, 0, hintId, true, false);
  if (HudFileExists(file)) {
    auto* button = new (std::nothrow) CButtonItem2();
    if (button && button->Create(buttonName, bx, by, file, nullptr, 0, -1.0f, 0, 0, 0.0f, false,
                                 false, false)) {
      button->SetScriptHandle(m_scriptHandle);
      button->SetNotify(true, this);
      cell->SetItem(button);
      cell->m_placement = 16;
      cell->m_autoPlace = false;
    } else {
      // Also reached when the allocation gave null, in which case the delete does nothing.
      delete button;
    }
  } else {
    LogMessage("Info( CMainInterface \\ Create ) : pas de sprite %s.\n", file);
  }
  m_rootCell->AddCell(cell);
  return cell;
}

// Makes one hidden text area under the root. With links set, it uses the text item whose words can
// be clicked, placed with its own fixed size; otherwise it uses a plain text item that fills the
// given size. If the item cannot be made, the cell stays in the tree without one.
CHudItem* CMainInterface::AddTextArea(const char* name, float x, float y, float width, float height,
                                      const char* itemName, bool links) {
  auto* cell = new CHudItem(name, x, y, width, height, 0, -1, true, false);
  const uint32_t white = kWhite;
  CItem* item = nullptr;
  if (links) {
    auto* text = new (std::nothrow) CHudLinkTextItem();
    if (text && text->Create(itemName, "", 1, x, y, X(776), D(35, 192))) {
      // Passes white for the first colour and hands the item's own second link colour back to it.
      text->SetColors(&white, nullptr, nullptr, text->GetSecondLinkColor());
      item = text;
    } else {
      delete text;
    }
  } else {
    auto* text = new (std::nothrow) CTxtItem();
    if (text && text->Create(itemName, "", 1, &white, x, y, 4, 0, width, height))
      item = text;
    else
      delete text;
  }
  if (item) {
    item->SetScriptHandle(m_scriptHandle);
    item->SetNotify(true, this);
    cell->SetItem(item);
    cell->m_placement = 16;
    cell->m_autoPlace = true;
  }
  m_rootCell->AddCell(cell);
  cell->SetActive(false);
  cell->SetVisible(false);
  // The item is enabled after its cell was switched off, so showing the cell later is enough to
  // bring the text back.
  if (item) item->SetEnabled(true);
  return cell;
}

// Builds everything under the root cell, so the base creation must succeed first; its failure ends
// here before anything is allocated. Pictures that are missing later on do not fail the creation.
bool CMainInterface::Create(const char* scriptFile) {
  if (!CInterface::Create(scriptFile)) return false;
  InterfaceInit();
  // The manager is handed to the inventory before InitInventory runs further down. This class
  // keeps ownership and deletes it in Release.
  m_combiManager = new CCombiManager();
  SetInventoryCombiManager(m_combiManager);
  m_view = ViewRecord();
  m_view.extra[0] = m_view.extra[1] = 0;

  // These flags must be cleared before the cells are made, since several cells below take their
  // first active state from them.
  m_textAreaShown = m_backToGameShown = m_jumpShown = false;
  m_bidonShown = m_sablierShown = m_altimetreShown = m_capsuleSpeedShown = false;
  m_argentShown = m_qiShown = m_qiHighlight = false;

  CCompositeCell* root = m_rootCell;
  m_jump = AddSpriteCell<CLayoutCell>(root, "Jump", X(919), Y(296), -1, -1, -1, "SPR_Jump",
                                      "Spr\\I_saut_fond.SPR");
  m_jumpClic = AddSpriteCell<CLayoutCell>(root, "JumpClic", X(958), Y(312), -1, -1, -1,
                                          "SPR_JumpClic", "Spr\\I_saut_barre.SPR");
  for (CLayoutCell* cell : {m_jump, m_jumpClic}) {
    cell->SetActive(false);
    cell->SetVisible(false);
  }
  // The jump cursor sits in no cell, so the tree does not look after it: Draw, Refresh,
  // ReleaseResources and Release each handle it by hand.
  m_jumpCursor.reset(NewHudSprite("SPR_JumpCursor", "SPR\\I_Saut_slider.SPR", -1, X(945), Y(312)));
  if (m_jumpCursor) m_jumpCursor->SetVisible(false);

  m_bidon = AddSpriteCell<CCompositeCell>(root, "Bidon", X(919), Y(296), -1, -1, 2961, "SPR_Bidon",
                                          "Spr\\I_atelier_bulles_fond.SPR");
  m_bidonLevel =
      AddSpriteCell<CLayoutCell>(m_bidon, "BidonLevel", D(23, 105), D(20, 139), -1, -1, -1,
                                 "SPR_BidonLevel", "Spr\\I_atelier_bulles_barre.SPR");
  m_sablier = AddSpriteCell<CCompositeCell>(root, "Sablier", X(919), Y(296), -1, -1, -1,
                                            "SPR_Sablier", "Spr\\I_Atelier_sablier_fond.SPR");
  m_sablierLevel =
      AddSpriteCell<CLayoutCell>(m_sablier, "SablierLevel", D(23, 105), D(20, 139), -1, -1, -1,
                                 "SPR_SablierLevel", "Spr\\I_Atelier_sablier_barre.SPR");
  m_sablierItem =
      AddSpriteCell<CLayoutCell>(m_sablier, "SablierItem", D(3, 7), D(36, 139), -1, -1, -1,
                                 "SPR_SablierItem", "Spr\\I_Atelier_sablier.SPR", 66);
  m_altimetre = AddSpriteCell<CCompositeCell>(root, "Altimetre", X(919), Y(296), -1, -1, 2959,
                                              "SPR_Altimetre", "Spr\\I_Atelier_Altimetre_fond.SPR");
  // Built by hand instead of through AddSpriteCell, because its sprite is created at a screen
  // position of its own while the cell's place is relative to the gauge.
  m_altimetreCursor = new CLayoutCell("AltimetreCursor", D(4, 21), D(5, 139), D(4, 7), D(120, 139),
                                      0, -1, true, false);
  if (CSprItem* cursor = NewHudSprite("SPR_AltCursor", "SPR\\I_Atelier_Altimetre_slider.SPR", -1,
                                      X(989), Y(315))) {
    m_altimetreCursor->SetItem(cursor);
    m_altimetreCursor->m_autoPlace = false;
  }
  m_altimetre->AddCell(m_altimetreCursor);
  m_capsuleSpeed =
      AddSpriteCell<CCompositeCell>(root, "CapsuleSpeed", X(919), Y(442), -1, -1, 2960,
                                    "SPR_CapsuleSpeed", "Spr\\I_Atelier_vitesse_fond.SPR");
  m_capsuleSpeedCursor = AddSpriteCell<CLayoutCell>(
      m_capsuleSpeed, "CapsuleSpeedCursor", D(1, 21), D(5, 139), D(19, 21), D(120, 139), -1,
      "SPR_CapsuleSpeedCursor", "SPR\\I_Atelier_vitesse_aiguille.SPR");
  // The needle's frames are not to run with time, so the animation is stopped at frame 0.
  if (CSprItem* needle = CellSprite(m_capsuleSpeedCursor)) {
    needle->SetAnimated(false);
    needle->m_curFrame = 0;
  }
  // Switching a gauge off leaves its children's own visible flags alone, so the loop after this
  // one hides the children separately.
  for (CCompositeCell* gauge : {m_bidon, m_sablier, m_altimetre, m_capsuleSpeed})
    gauge->SetActive(false);
  for (CLayoutCell* child :
       {m_bidonLevel, m_sablierLevel, m_sablierItem, m_altimetreCursor, m_capsuleSpeedCursor})
    child->SetVisible(false);

  m_argent = AddSpriteCell<CCompositeCell>(nullptr, "Argent", X(919), Y(442), -1, -1, 3845,
                                           "SPR_Argent", "Spr\\I_Argent.spr");
  static const float kArgentX[4] = {D(17, 105), D(36, 105), D(55, 105), D(74, 105)};
  // Names and files count from 1 while the array counts from 0: i = 0 gives Argent1, SPR_Argent1
  // and the picture I_Argent1.spr.
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    m_argentDigits[i] = AddSpriteCell<CLayoutCell>(
        m_argent, ("Argent" + n).c_str(), kArgentX[i], D(13, 139), D(4, 21), D(29, 139), -1,
        ("SPR_Argent" + n).c_str(), ("Spr\\I_Argent" + n + ".spr").c_str());
    m_argentDigits[i]->SetVisible(false);
  }
  m_argent->SetActive(m_argentShown);
  root->AddCell(m_argent);

  m_qiCell = AddSpriteCell<CCompositeCell>(nullptr, "QI", X(11), Y(601), X(102), D(1, 6), 2957,
                                           "SPR_QI", "Spr\\I_Atelier_QI.SPR", 250);
  // The two frames serve as normal and highlighted looks, so the frame follows the flag and not
  // the clock, at least until animation is switched on.
  if (CSprItem* qi = CellSprite(m_qiCell)) {
    qi->SetAnimated(false);
    qi->m_loop = true;
    qi->m_curFrame = m_qiHighlight ? 1 : 0;
  }
  static const char* const kQiDigits[3] = {"QICent", "QIDiz", "QIUnit"};
  static const float kQiX[3] = {D(7, 34), D(20, 51), D(29, 51)};
  // As with the money digits, the pictures are numbered from 1, but the cell names come from the
  // table: i = 0 joins QICent with the picture ending in A_1.
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    m_qiDigits[i] =
        AddSpriteCell<CLayoutCell>(m_qiCell, kQiDigits[i], kQiX[i], D(1, 32), D(10, 51), D(29, 128),
                                   -1, (std::string("SPR_") + kQiDigits[i]).c_str(),
                                   ("Spr\\I_atelier_compteur_A_" + n + ".SPR").c_str());
    m_qiDigits[i]->SetVisible(false);
  }
  m_qiCell->SetActive(m_qiShown);
  m_qiCell->SetVisible(m_qiShown);
  root->AddCell(m_qiCell);

  // The index in this array is the area kind that GetDialogueArea takes: 0 and 1 are plain texts,
  // 2 is the multiple choice area with links.
  m_dialogue[0] =
      AddTextArea("Dialogue1", X(133), D(19, 24), X(767), D(35, 192), "DialogArea", false);
  m_dialogue[1] = AddTextArea("Dialogue2", D(55, 512), D(55, 64), D(201, 256), D(25, 192),
                              "DialogArea2", false);
  m_dialogue[2] =
      AddTextArea("Dialogue3", X(133), D(19, 24), X(767), D(35, 192), "MultipleChoiceArea", true);
  m_fondDuTexte = AddSpriteCell<CLayoutCell>(root, "FondDuTexte", X(119), D(49, 64), -1, -1, -1,
                                             "SPR_FondText", "Spr\\I_zonetexte.SPR");
  m_fondDuTexte->SetActive(false);
  m_fondDuTexte->SetVisible(false);
  SelectTextArea(0);

  m_txtInfo = new CLayoutCell("TxtInfo", 0.5f, Y(5), D(127, 256), D(5, 96), 0, -1, true, false);
  root->AddCell(m_txtInfo);
  m_txtInfo->SetActive(false);
  m_txtInfo->SetVisible(false);

  m_backToGame = AddButtonCell("BackToGame", D(119, 128), Y(647), D(17, 256), D(17, 192), 33,
                               "ButtonBackToGame", "Spr\\I_Quitter.SPR", X(986), Y(681));
  ShowBackToGame(m_backToGameShown);
  // The sound is created when its file exists; otherwise PlayBackSound finds no such sound and
  // stays silent.
  if (m_soundManager && HudFileExists(kBackSoundFile))
    m_soundManager->CreateSound(kBackSound, kBackSoundFile, 0, false, true);

  m_inHand = new CHeldObjectFrame("InHand", D(11, 512), D(5, 128), D(25, 256), D(25, 192), 0, -1,
                                  true, false);
  m_taken = new CHeldObjectFrame("Taken", D(451, 512), D(3, 32), D(25, 256), D(25, 192), 0, -1,
                                 true, false);
  for (CHeldObjectFrame* frame : {m_inHand, m_taken}) {
    root->AddCell(frame);
    frame->SetActive(false);
    frame->SetVisible(false);
  }
  m_txtUp = AddButtonCell("TxtUp", D(57, 64), D(305, 384), D(7, 256), D(7, 192), 51, "SPR_TxtUp",
                          "Spr\\I_atelier_txt_haut.SPR", X(926), D(13, 16));
  m_txtDown = AddButtonCell("TxtDown", D(57, 64), Y(721), D(7, 256), D(7, 192), 50, "SPR_TxtDown",
                            "Spr\\I_atelier_txt_bas.SPR", X(926), Y(735));
  m_txtUp->SetActive(false);
  m_txtDown->SetActive(false);

  InitInventory();
  // Comes last so that the dialogue manager gets this display with all its text cells in place.
  GetDialogManager().SetDisplay(this);
  return true;
}

// Undoes Create and brings the values back to their starting point. Links held by others are cut
// before what they point to is destroyed, and cell pointers are cleared once the base release has
// removed the tree.
void CMainInterface::Release() {
  // Another interface may have become the display since, and its link must stay.
  if (GetDialogManager().GetDisplay() == this) GetDialogManager().SetDisplay(nullptr);
  ReleaseInventoryDrag();
  m_textAreaKind = -1;
  // The inventory lets go of the manager before it is deleted, so it is not left with a dangling
  // pointer.
  SetInventoryCombiManager(nullptr);
  delete m_combiManager;
  m_combiManager = nullptr;
  // Freed here because no cell holds it.
  m_jumpCursor.reset();
  if (m_soundManager && m_soundManager->HasSound(kBackSound))
    m_soundManager->DestroySound(kBackSound);
  CInterface::Release();
  // The cells went with the root; the values start again with the next Create.
  m_activeTextArea = m_backToGame = m_txtUp = m_txtDown = m_fondDuTexte = m_txtInfo = nullptr;
  m_dialogue[0] = m_dialogue[1] = m_dialogue[2] = nullptr;
  m_inHand = m_taken = nullptr;
  m_jump = m_jumpClic = m_bidonLevel = m_sablierLevel = m_sablierItem = nullptr;
  m_altimetreCursor = m_capsuleSpeedCursor = nullptr;
  m_bidon = m_sablier = m_altimetre = m_capsuleSpeed = m_argent = m_qiCell = nullptr;
  for (CLayoutCell*& digit : m_argentDigits) digit = nullptr;
  for (CLayoutCell*& digit : m_qiDigits) digit = nullptr;
  m_draggedObject = m_takenObject = nullptr;
  // A start of -1 means that nothing is running, which is how AttachHudToPage tests the money
  // counter; 0 would be a valid time.
  m_timedTextStart = m_timedTextDuration = m_timedInfoStart = m_timedInfoDuration = -1;
  m_takenInfo = false;
  m_jumpLow = 40, m_jumpHigh = 60, m_jumpPeriod = 5000, m_jumpValue = -1, m_jumpUp = true;
  m_jumpPhaseStart = 0;
  m_bidonLevelValue = m_bidonMax = m_sablierLevelValue = m_sablierMax = 100;
  m_altimetreLevel = m_altimetreMax = 100;
  m_money = m_moneyPending = m_qi = m_qiPending = 0;
  m_moneyStart = m_qiStart = -1;
  m_qcm = m_choicesShown = m_interactionLocked = m_voiceStopping = false;
  m_skipEdge = CSkipVoiceEdge();
  m_cursorShown = true;
}

// The panorama and the scene's items are released from any lock whether or not the base reload
// worked, so a lock from before cannot outlast it. The base result is what the caller gets.
bool CMainInterface::Reload() {
  const bool result = CInterface::Reload();
  CWarpItem::UnlockWarp();
  CSpwItem::SetMouseEnabled(true);
  CZoneItem::SetMouseEnabled(true);
  ClearObjects();
  return result;
}

// ---- frame ----

bool CMainInterface::Update(int ms) {
  // The base update and the opening of the workshop can end with this object destroyed. The serial
  // is taken while it surely exists, and after each of those steps it is checked before a member
  // is used again.
  const uint64_t self = CLiveObjects::Serial(this);
  const bool result = CInterface::Update(ms);
  if (!Survived(self) || !m_rootCell) return result;
  UpdateTimedText(ms);
  UpdateTimedInfo();
  UpdateForScreen(ms);
  if (m_jumpShown) UpdateJumpGauge(ms);
  UpdateArgentCounter();
  UpdateQICounter();
  // Null because no workshop cells have to follow the changes here.
  AgeInventoryObjects(static_cast<uint32_t>(ms), nullptr);
  CheckSkipVoiceOff();  // also keeps the skip-pressed flag
  OpenWorkshopOnRightClick();
  if (!Survived(self)) return result;
  // The script runs last, after which no member is touched, so whatever it does to the interface
  // cannot harm this call.
  if (m_scriptManager && m_scriptHandle != kNoScript)
    m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(ms));
  return result;
}

// Acts on the press, not on the hold: the button must be down now and up the frame before, so
// holding it for ten frames opens the workshop once. A left button down now or in the previous
// frame blocks it, as do a playing dialogue, a multiple choice and a hidden cursor.
void CMainInterface::OpenWorkshopOnRightClick() {
  CCore* core = CCore::GetInstance();
  const bool rightPressed = core->ButtonDown(1) && !core->ButtonDownBefore(1);
  const bool leftHeld = core->ButtonDown(0) || core->ButtonDownBefore(0);
  if (!rightPressed || leftHeld || m_dialogPlaying || m_qcm || !m_cursorShown) return;
  OpenInventory();
}

// Clears the info text, the dragged object, the taken frame and the active text area, then starts
// the workshop.
void CMainInterface::OpenInventory() {
  CCore* core = CCore::GetInstance();
  // Captured before the clean-up and the workshop's creation.
  if (CSaveManager* saves = core->GetSaveManager()) saves->CaptureThumbnail();
  DisplayInfoText(nullptr, CColor(kWhite));
  SetDragged(nullptr);
  if (m_taken) m_taken->Show(nullptr, false);
  SetActive(m_activeTextArea, false);
  // Kept as the last statement: Update tests after this call whether the interface still exists.
  core->CreateModule(kWorkshopScreen);
}

// The dragged cell is taken out while the base draws, so the base does not see it, and put back
// afterwards. The jump cursor is drawn last, over the cells.
void CMainInterface::Draw() {
  DrawInfoBackground();
  CLayoutCell* dragged = m_draggedCell;
  m_draggedCell = nullptr;
  CInterface::Draw();
  m_draggedCell = dragged;
  if (m_jumpCursor) m_jumpCursor->Draw();
}

void CMainInterface::ReleaseResources() {
  // The object in hand goes back to the row before the resources are dropped.
  UndoDrag();
  CCore* core = CCore::GetInstance();
  core->ShowCursor(true);
  core->SetCursor(kHudCursor);
  CInterface::ReleaseResources();
  if (m_jumpCursor) m_jumpCursor->ReleaseSurfaces();
}

void CMainInterface::Refresh() {
  CInterface::Refresh();
  if (m_jumpCursor) m_jumpCursor->Refresh();
  if (m_dialogPlaying) EndDialog();
  // The locks are lifted here if this interface had set them, so a lock made elsewhere is left
  // alone.
  if (m_interactionLocked) {
    CWarpItem::UnlockWarp();
    CSpwItem::SetMouseEnabled(true);
    CZoneItem::SetMouseEnabled(true);
  }
  m_interactionLocked = false;
  // Flagged without comparing, so whoever watches the held object looks at it afresh after a
  // refresh.
  if (CCore* core = CCore::PeekInstance()) core->SetHeldObjectChanged(true);
}

// ---- object list and hand ----

bool CMainInterface::AddObject(CItem* item) {
  if (!item) return false;
  m_objects.emplace_back(item);
  return true;
}

bool CMainInterface::RemoveObject(const char* name) { return CInterface::RemoveObject(name); }

// Ownership is asked first, counting operands already placed, so an object known to the interface
// but not owned gives null.
CItem* CMainInterface::FindObject(const char* name) {
  if (!name || !IsObjectOwned(name, true)) return nullptr;
  return CInterface::FindObject(name);
}

void CMainInterface::SetDragged(CItem* item) {
  // The comparison must come before m_draggedObject is overwritten below, or a change would never
  // be seen. Setting the same item again does not raise the flag, but the hand frame is still
  // shown anew.
  if (item != m_draggedObject)
    if (CCore* core = CCore::PeekInstance()) core->SetHeldObjectChanged(true);
  CInterface::SetDragged(item);
  m_draggedObject = item;
  if (m_inHand) {
    m_inHand->Show(item, true);
    m_inHand->SetActive(true);
  }
}

void CMainInterface::UndoDrag() { UndoInventoryDrag(); }

void CMainInterface::ShowCursor(bool shown) {
  CInterface::ShowCursor(shown);
  m_cursorShown = shown;
}

// A hidden interface drops item events instead of passing them to the base.
void CMainInterface::OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) {
  if (m_visible) CInterface::OnItemEvent(cell, code, argument);
}

bool CMainInterface::AddItemToInventory(const char* name) {
  // The inventory's header names the engine's item outside the engine's namespace.
  m_takenObject = reinterpret_cast<CItem*>(AddObjectToCaph(name ? name : "", -1));
  return m_takenObject != nullptr;
}

bool CMainInterface::LeaveDraggedItem() {
  DiscardHandObject();
  return true;
}

// ---- pages ----

void CMainInterface::AttachHudToPage(CCompositeCell* page, HudPageState& state) {
  // Money still being counted is settled at once before the cells are lent: 120 with 30 pending
  // becomes 150, the digits are redrawn, and the pending amount and start time are reset so that
  // it is not added again.
  if (m_moneyStart != -1) {
    m_money += m_moneyPending;
    UpdateArgentDigits();
    m_moneyPending = 0;
    m_moneyStart = -1;
    SetActive(m_argent, m_argentShown);
  }
  if (page) {
    // The active area is one of the three dialogue areas: each cell goes in once.
    CLayoutCell* const cells[] = {m_backToGame,   m_dialogue[0], m_dialogue[1], m_dialogue[2],
                                  m_fondDuTexte,  m_txtUp,       m_txtDown,     m_inHand,
                                  m_taken,        m_bidon,       m_sablier,     m_altimetre,
                                  m_capsuleSpeed, m_argent,      m_qiCell,      m_txtInfo};
    for (CLayoutCell* cell : cells)
      if (cell) page->AddBorrowedCell(cell);
  }
  // A null cell counts as inactive, so the record can be filled whatever cells exist.
  auto active = [](CLayoutCell* cell) { return cell && cell->m_active; };
  state.dialogue1 = active(m_dialogue[0]);
  state.dialogue2 = active(m_dialogue[1]);
  state.dialogue3 = active(m_dialogue[2]);
  state.backToGame = active(m_backToGame);
  state.textAreaKind = m_textAreaKind;
  state.txtUp = active(m_txtUp);
  state.txtDown = active(m_txtDown);
  state.fondDuTexte = active(m_fondDuTexte);
  state.inHand = active(m_inHand);
  state.taken = active(m_taken);
  state.bidon = active(m_bidon);
  state.sablier = active(m_sablier);
  state.altimetre = active(m_altimetre);
  state.capsuleSpeed = active(m_capsuleSpeed);
  state.argent = active(m_argent);
  state.qi = active(m_qiCell);
  state.txtInfo = active(m_txtInfo);
}

void CMainInterface::DetachHudFromPage(CCompositeCell* page, const HudPageState& state,
                                       bool clear) {
  // Selecting the area comes first because it can change which cells are active; the recorded
  // states that follow then have the last word.
  SelectTextArea(state.textAreaKind);
  SetActive(m_dialogue[0], state.dialogue1);
  SetActive(m_dialogue[1], state.dialogue2);
  SetActive(m_dialogue[2], state.dialogue3);
  SetActive(m_backToGame, state.backToGame);
  SetActive(m_fondDuTexte, state.fondDuTexte);
  SetActive(m_txtUp, state.txtUp);
  SetActive(m_txtDown, state.txtDown);
  SetActive(m_inHand, state.inHand);
  SetActive(m_taken, state.taken);
  SetActive(m_bidon, state.bidon);
  // The flag is restored along with the cell, since the next attach uses it when it settles the
  // counter.
  m_argentShown = state.argent;
  SetActive(m_argent, state.argent);
  SetActive(m_qiCell, state.qi);
  SetActive(m_txtInfo, state.txtInfo);
  // These three follow their present flags and not the record, so a gauge shown or hidden while
  // the page was up keeps its newer state.
  SetActive(m_sablier, m_sablierShown);
  SetActive(m_altimetre, m_altimetreShown);
  SetActive(m_capsuleSpeed, m_capsuleSpeedShown);
  if (page) {
    // Every HUD cell leaves the page, whichever attach lent it.
    CLayoutCell* const cells[] = {m_backToGame,   m_dialogue[0], m_dialogue[1], m_dialogue[2],
                                  m_fondDuTexte,  m_txtUp,       m_txtDown,     m_inHand,
                                  m_taken,        m_bidon,       m_sablier,     m_altimetre,
                                  m_capsuleSpeed, m_argent,      m_qiCell,      m_txtInfo};
    for (CLayoutCell* cell : cells)
      if (cell) page->RemoveCell(cell);
  }
  if (clear) DisplayTextString("", CColor(0xFFFFFFu), 2);
}

// Switches cells off without touching the flags that say what should be shown, so those flags can
// bring the cells back. Of the text areas, it switches off the selected one.
void CMainInterface::HideHudItems() {
  for (CLayoutCell* cell :
       {m_activeTextArea, m_backToGame, m_txtUp, m_txtDown, m_fondDuTexte,
        static_cast<CLayoutCell*>(m_inHand), static_cast<CLayoutCell*>(m_taken),
        static_cast<CLayoutCell*>(m_bidon), static_cast<CLayoutCell*>(m_sablier),
        static_cast<CLayoutCell*>(m_altimetre), static_cast<CLayoutCell*>(m_capsuleSpeed),
        static_cast<CLayoutCell*>(m_argent), static_cast<CLayoutCell*>(m_qiCell), m_txtInfo})
    SetActive(cell, false);
}

void CMainInterface::ShowBackToGame(bool shown) {
  m_backToGameShown = shown;
  SetActive(m_backToGame, shown);
}

void CMainInterface::PlayBackSound() {
  if (m_soundManager && m_soundManager->HasSound(kBackSound))
    m_soundManager->PlaySound(kBackSound, 1, 0);
}

// ---- look-at ----

void CMainInterface::LookAt(const char* itemName, bool smooth) {
  CCore* core = CCore::PeekInstance();
  CScene* scene = core ? core->PeekCurScene() : nullptr;
  if (!scene || !itemName) return;
  auto* item = dynamic_cast<CSpwItem*>(scene->FindItem(itemName));
  auto* panorama = dynamic_cast<CWarpItem*>(scene->GetBackgroundItem());
  CDecor* decor = core->GetCurDecorPtr();
  if (!item || !panorama || !decor) return;
  CFrame camera = decor->GetCurSceneFrame();
  // A local copy: turning it below does not turn the item itself.
  CFrame frame = item->GetFrame();
  CFrame* root = CFrame::Root();
  const C3DVector from = camera.GetPosition(root);
  // Runs from the camera to the item: a camera at (0, 0, 0) and an item at (0, 0, 10) give (0, 0,
  // 10).
  const C3DVector direction = frame.GetPosition(root) - from;
  frame.SetOrientation(root, CQuaternion(direction, C3DVector(0.0f, -1.0f, 0.0f)));
  m_view.orientation = frame.GetOrientation(root);
  // The position stays the camera's own, so the view turns and does not travel to the item.
  m_view.position = from;
  m_view.fov = kLookAtFov;
  panorama->SetView(m_view, smooth);
}

// ---- events to the HUD's script ----

bool CMainInterface::RaiseEvent(const char* name, const char* event, int value) {
  if (m_scriptManager)
    m_scriptManager->ActionNotifyScript(m_scriptHandle, name, event, nullptr, value);
  return true;
}

bool CMainInterface::RaiseSoundEvent(const char* name, int value) {
  return RaiseEvent(name ? name : "", "SoundEvent", value);
}

bool CMainInterface::RaiseVoixOffEvent(const char* character, int value) {
  return RaiseEvent(character ? character : "", "StartVoixOffCharacter", value);
}

bool CMainInterface::RaiseEffectLegereteEvent() { return RaiseEvent("", "StartEffectLegerete", 0); }

bool CMainInterface::RaiseQIEvent(int amount) {
  // The sign picks the event and the value sent is not negative: 5 sends AddQI with 5, -3 sends
  // RemQI with 3, and 0 sends AddQI with 0.
  return amount >= 0 ? RaiseEvent("", "AddQI", amount) : RaiseEvent("", "RemQI", -amount);
}

bool CMainInterface::RaiseChangeQIEvent(const char* source) {
  return RaiseEvent(source ? source : "", "ChangeQI", 0);
}

// Gives 0 both when the profile has no saves and when the save manager is missing or cannot list
// them, so callers cannot tell these cases apart. A null profile is listed as an empty name.
int CMainInterface::CountProfileSaves() {
  CCore* core = CCore::GetInstance();
  CSaveManager* saves = core->GetSaveManager();
  const char* profile = core->OnCommand("GetProfile", "");
  if (!saves || !saves->Enumerate(profile ? profile : "")) return 0;
  return static_cast<int>(saves->GetListedSlotCount());
}

bool CMainInterface::RaiseSaveEvent() {
  CCore* core = CCore::GetInstance();
  // Captured before the event, so the thumbnail is ready when the script reacts to it.
  if (CSaveManager* saves = core->GetSaveManager()) saves->CaptureThumbnail();
  return RaiseEvent("Interface", "Save", CountProfileSaves());
}

bool CMainInterface::RaiseLoadEvent() {
  const int count = CountProfileSaves();
  // With 0 or 1 saves no event is sent, yet the result is still true; with 3 saves the script
  // receives 2.
  if (count >= 2) RaiseEvent("Interface", "Load", count - 1);
  return true;
}

// ---- save files ----

bool CMainInterface::SaveInterfaceStates(CSaveOutput& file) {
  CGameCore* game = CGameCore::Get();
  if (!game) return false;
  return GetDialogManager().SaveSubjects(file) && game->GetIdeogramBook().SaveIdeogramBook(file) &&
         game->GetDistribCatalogue().SaveDistribCatalogue(file) &&
         game->GetCombiHistory().SaveCombiHistory(file, host::TimeGetTime());
}

namespace {
// The four stores of the interfaces' states, read into copies; applying swaps them in, and
// rolling back swaps them out again.
class CInterfaceStatesRecord : public CStagedRecord {
 public:
  // The book, catalogue and history start as copies of the game's own, so reading fills the copies
  // and leaves the game's stores alone. The game is kept by reference and must outlive the record.
  explicit CInterfaceStatesRecord(CGameCore& game)
      : m_game(game),
        m_book(game.GetIdeogramBook()),
        m_catalogue(game.GetDistribCatalogue()),
        m_history(game.GetCombiHistory()) {}

  // Fails at the first store that cannot be read. The copies may then be half filled, but nothing
  // has reached the game, and the record can simply be dropped.
  bool Read(CSaveInput& file) {
    return CScriptDialogManager::ReadPlayedSubjects(file, m_played) &&
           m_book.LoadIdeogramBook(file) && m_catalogue.LoadDistribCatalogue(file) &&
           m_history.LoadCombiHistory(file, host::TimeGetTime());
  }
  bool Apply() override {
    Swap();
    return true;
  }
  // Swapping a second time restores the earlier state, because after Apply the record holds the
  // game's old stores. It is valid only after an Apply; on its own it would put the read data in.
  void Rollback() override { Swap(); }

 private:
  void Swap() {
    // The played subjects belong to the dialogue manager, so they are exchanged through it, while
    // the other three stores are reached through the game.
    GetDialogManager().SwapPlayedSubjects(m_played);
    std::swap(m_game.GetIdeogramBook(), m_book);
    std::swap(m_game.GetDistribCatalogue(), m_catalogue);
    std::swap(m_game.GetCombiHistory(), m_history);
  }

  CGameCore& m_game;
  std::set<std::string> m_played;
  CIdeogramBook m_book;
  CDistribCatalogue m_catalogue;
  CCombiHistory m_history;
};
}  // namespace

// Reads without changing the game and leaves it to the caller when to apply. Null means either
// that there is no game or that the data could not be read.
std::unique_ptr<CStagedRecord> CMainInterface::ReadInterfaceStates(CSaveInput& file) {
  CGameCore* game = CGameCore::Get();
  if (!game) return nullptr;
  auto record = std::make_unique<CInterfaceStatesRecord>(*game);
  if (!record->Read(file)) return nullptr;
  return record;
}

// Reads and applies in one step. The record, which then holds the replaced stores, is destroyed on
// return, so there is no rollback from here.
bool CMainInterface::LoadInterfaceStates(CSaveInput& file) {
  std::unique_ptr<CStagedRecord> record = ReadInterfaceStates(file);
  return record && record->Apply();
}

// ---- helpers ----

CHudItem* CMainInterface::GetDialogueArea(int kind) const {
  // Any kind other than 0, 1 or 2 gives null, including the -1 that Release leaves in
  // m_textAreaKind.
  return kind >= 0 && kind < 3 ? m_dialogue[kind] : nullptr;
}

CLayoutCell* CMainInterface::GetHudCell(const char* name) const {
  if (!m_rootCell || !name) return nullptr;
  if (CLayoutCell* cell = m_rootCell->FindCell(name)) return cell;
  // Cells that the search from the root does not find are looked for inside each gauge and
  // counter, whose own pointers stay at hand.
  for (CCompositeCell* gauge :
       {m_bidon, m_sablier, m_altimetre, m_capsuleSpeed, m_argent, m_qiCell})
    if (CLayoutCell* cell = gauge ? gauge->FindCell(name) : nullptr) return cell;
  return nullptr;
}

CSprItem* CMainInterface::CellSprite(CLayoutCell* cell) {
  return cell ? dynamic_cast<CSprItem*>(cell->GetItem()) : nullptr;
}

void CMainInterface::SetCellFrame(CLayoutCell* cell, int frame) {
  // A frame outside the sprite's range is ignored and the old picture stays: with 10 frames, 0 to
  // 9 are accepted. A cell without a sprite is passed over too.
  if (CSprItem* sprite = CellSprite(cell); sprite && frame >= 0 && frame < sprite->m_frameCount)
    sprite->m_curFrame = frame;
}

// Accepts null so that callers can run through cells that may not exist, as after Release has
// cleared them.
void CMainInterface::SetActive(CLayoutCell* cell, bool active) {
  if (cell) cell->SetActive(active);
}

}  // namespace Vorngen
