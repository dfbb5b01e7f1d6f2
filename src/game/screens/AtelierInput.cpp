// The assembly workshop's mouse events on its cells and the commands it answers.
#include <cstdlib>
#include <cstring>

#include "engine/Core.h"
#include "game/MainInterface.h"
#include "game/hud/HudCells.h"
#include "game/inventory/CombiManager.h"
#include "game/inventory/Inventory.h"
#include "game/screens/AtelierParts.h"
#include "game/screens/AtelierScreen.h"
#include "game/screens/ScreenSprites.h"
#include "script/ScriptFunction.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace Vorngen {

using atelier::Begins;
using atelier::FrameCount;
using atelier::Is;
using atelier::kRed;
using atelier::kWhite;
using atelier::PaneElement;
using atelier::PaneElementsOf;
using atelier::ReadPaneName;
using atelier::SetFrame;
using atelier::State;

// ---- events ----

void CAtelierInterface::OnEnterLeave(CLayoutCell* cell, bool enter) {
  // Cells are told apart by the prefix of their name first, then by pointer, and the first match
  // ends the search. The name is not fixed: the same grid or pane cell is renamed as its content
  // changes, so the prefix says what it holds now.
  CInventoryState& s = State();
  const std::string& name = cell->m_name;
  // With an item in hand, hovering leaves the cursor alone, and leaving a cell does not wipe the
  // text, which then belongs to the carried object.
  const bool free = !s.dragged;
  auto cursor = [&](int index) {
    if (free) m_cursorIndex = index;
  };
  // Entering needs no test for the hand here because ShowTextId already does nothing while an item
  // is dragged.
  auto text = [&](int id) {
    if (enter)
      ShowTextId(id);
    else if (free)
      ShowText(" ");
  };
  if (Begins(name, "WOnglet")) return text(76);
  if (cell == s.caphCells[0].Get()) {
    text(74);
    return cursor(enter && !s.caph.empty() ? kHoverCursor : kDefaultCursor);
  }
  if (Begins(name, "objinv")) {
    cursor(enter ? kHoverCursor : kDefaultCursor);
    // Frame 2 is the highlighted picture, so it is set only on sprites with at least three frames.
    // Leaving puts back frame 0 whatever the frame count, and both happen even with an item in
    // hand.
    if (CSprItem* sprite = CellSprite(cell))
      if (FrameCount(sprite) > 2 || !enter) sprite->m_curFrame = enter ? 2 : 0;
    return;
  }
  if (Begins(name, "objcmb")) {
    cursor(enter ? kHoverCursor : kDefaultCursor);
    return text(80);
  }
  if (Begins(name, "knowncmb") || Begins(name, "unknowncmb")) {
    text(80);
    return cursor(kDefaultCursor);
  }
  if (Begins(name, "objdecmb") || Begins(name, "knowndecmb")) {
    std::string object;
    int position = -1;
    // The id 0 is not shown: on leaving, the helper ignores its id and only blanks the text.
    if (!enter) return text(0);
    if (!free || !m_hud || !ReadPaneName(name, object, position)) return;
    // The number in the cell's name indexes the list of operands followed by results. With two
    // operands and one result, positions 0 and 1 are operands and position 2 is the result. A
    // position outside the list counts as no result, so its name is shown in white.
    const std::vector<PaneElement> shown = PaneElementsOf(Combis(), s.currentDecompositionSerial);
    const bool result = position >= 0 && static_cast<size_t>(position) < shown.size() &&
                        shown[static_cast<size_t>(position)].result;
    const bool red = result && Begins(name, "knowndecmb");
    m_hud->DisplayTextString(NameText(object).c_str(), CColor(red ? kRed : kWhite), 2);
    return;
  }
  if (cell == m_unmount) {
    SetFrame(cell, enter ? 1 : 0);
    return text(87);
  }
  if (cell == m_avatar) {
    text(2964);
    return cursor(enter ? kAvatarCursor : kDefaultCursor);
  }
  for (int k = 0; k < 4; ++k)
    if (cell == m_markCells[k]) {
      // Marks 1 to 9 map to texts 2318 to 2326, so mark 3 shows 2320. Another value shows nothing
      // and leaves the present text in place.
      const int v = m_marks[k];
      if (!enter)
        text(0);
      else if (v >= 1 && v <= 9)
        ShowTextId(2317 + v);
      return;
    }
  struct Hover {
    CLayoutCell* cell;
    int text;
  };
  // A button that does not exist is null here and cannot match, since the cell of an event is
  // never null.
  for (const Hover& h :
       {Hover{m_up, 85}, Hover{m_down, 85}, Hover{m_storeAll, 1295}, Hover{m_journal, 1292},
        Hover{m_bricolage, 2967}, Hover{m_ideogramme, 2965}, Hover{m_enquete, 2966},
        Hover{m_objectives, 3781}})
    if (cell == h.cell) return text(h.text);
  if (m_hud) {
    if (cell == m_hud->GetHudCell("QI")) return text(2968);
    if (cell == m_hud->GetHudCell("Bidon")) return text(2969);
  }
}

void CAtelierInterface::OnItemEvent(CLayoutCell* cell, int code, intptr_t button) {
  // While m_interactive is false, as PlayDialog makes it during a voice, all mouse events end
  // here, hover included.
  if (!cell || !m_interactive) return;
  const std::string name = cell->m_name;
  // A dialogue of the screen beneath blocks only the two ways of quitting, the click of button 2
  // and BackToGame.
  const bool dialogue = m_previous && m_previous->IsDialogPlaying();
  if (code == kItemEventEnter || code == kItemEventLeave) {
    OnEnterLeave(cell, code == kItemEventEnter);
    return;
  }
  if (code == kItemEventClic) {
    if (button == 2) {
      if (!dialogue) QuitWorkshop();
      return;
    }
    if (button != 1) return;
    if (Begins(name, "WOnglet")) return SelectTab(cell);
    if (Begins(name, "objinv")) return TakeFromGridCell(cell);
    if (Begins(name, "voidinv")) return PutHandInGridCell(cell);
    // The pane's cells also serve to show a decomposition, under the names objdecmb and
    // knowndecmb. Only the four names listed here reach the click handler.
    if (FindPanePosition(cell) >= 0) {
      for (const char* pane : {"voidcmb", "objcmb", "knowncmb", "unknowncmb"})
        if (Begins(name, pane)) return OnPaneCellClick(cell);
      return;  // the decomposition's cells take no click
    }
    // The cell is found by pointer because its name changes: objcaph when it holds an object,
    // anything else being handled as empty.
    if (cell == State().caphCells[0].Get()) {
      if (Begins(name, "objcaph")) return TakeFromCaph(cell);
      return OnEmptyCaphClick();
    }
    if (cell == m_unmount) return UnmountHandObject();
    return;
  }
  // Objects, tabs and the unmount key answer the click above, while the buttons below answer the
  // release of button 1.
  if (code != kItemEventRelease || button != 1) return;
  if (m_hud && cell == m_hud->GetHudCell("BackToGame")) {
    if (dialogue) return;
    m_hud->PlayBackSound();
    return QuitWorkshop();
  }
  if (cell == m_up || cell == m_down) return StepCombiNavigation(cell == m_up);
  if (m_hud && (cell == m_hud->GetHudCell("TxtUp") || cell == m_hud->GetHudCell("TxtDown")))
    return ScrollInfoText(cell == m_hud->GetHudCell("TxtUp"));
  if (cell == m_storeAll) {
    PlaySound("AT_ClickMenu");
    return StoreAllCaphObjects();
  }
  struct Leave {
    CLayoutCell* cell;
    const char* screen;
    const char* puzzle;
  };
  // Each row gives the name passed to LeaveForScreen and the module to create. They can differ:
  // Ideogramme is left for under that name but created as IdeogrammeViaInventaire.
  for (const Leave& l : {Leave{m_menu, "Menus", "Menus"}, Leave{m_journal, "Journal", "Journal"},
                         Leave{m_bricolage, "CombiHistory", "CombiHistory"},
                         Leave{m_ideogramme, "Ideogramme", "IdeogrammeViaInventaire"},
                         Leave{m_enquete, "Enquete", "EnqueteViaInventaire"}}) {
    if (cell != l.cell) continue;
    PlaySound("AT_ClickMenu");
    LeaveForScreen(l.screen);
    // Both globals are set before the menu's module is created, so it finds them in place.
    if (cell == m_menu) {
      CScriptFunction::SetGlobalFloat("bInGame", 1.0f);
      CScriptFunction::SetGlobalFloat("nMenu", 2.0f);
    }
    CCore::GetInstance()->CreateModule(l.puzzle);
    return;
  }
}

// ---- commands ----

const char* CAtelierInterface::OnCommand(const char* command, const char* arguments) {
  // A null command becomes an empty name that matches nothing and falls through to the HUD.
  // Questions return their answer directly; commands that act do their part here, then go on to
  // the HUD as well, with the original pointers.
  const std::string name = command ? command : "";
  const char* args = arguments ? arguments : "";
  CInventoryState& s = State();
  CCombiManager* combis = Combis();
  auto forward = [&]() -> const char* {
    return m_hud ? m_hud->OnCommand(command, arguments) : nullptr;
  };
  auto flag = [&](bool on) -> const char* { return on ? "1" : "0"; };
  if (Is(name, "QuitAtelier")) {
    QuitWorkshop();
    return forward();
  }
  if (Is(name, "IsInAtelier")) return "1";
  // A timer above zero is armed and ShowIsOver puts it back to -1, so the workshop also counts as
  // busy while a result is merely on show.
  if (Is(name, "IsAtelierBusy"))
    return flag(m_combiState != kIdle || m_combiTimer > 0 || m_decompState != kDecompIdle ||
                m_decompTimer > 0);
  // The end of a voice depends on who started it. An ordinary voice gives the mouse back and
  // returns to idle; the voice of a combination's outcome moves on to kComic with the mouse still
  // off. In another state the command only goes to the HUD.
  if (Is(name, "EndVoixOff")) {
    if (m_combiState == kVoice) {
      EndDialog();
      m_interactive = true;
      m_combiState = kIdle;
    } else if (m_combiState == kOutcomeVoice) {
      EndDialog();
      m_combiState = kComic;
    }
    return forward();
  }
  if (Is(name, "HasDraggedItem")) return flag(!s.hand.name.empty());
  // The comparison respects case, unlike that of command names, and an empty argument matches an
  // empty hand.
  if (Is(name, "IsDraggedItem")) return flag(s.hand.name == args);
  if (Is(name, "IsDraggedItemAObjectOfClass"))
    return flag(combis && combis->IsObjectOfClass(args, s.hand.name));
  if (Is(name, "LeaveDraggedItem")) {
    m_cursorIndex = kDefaultCursor;
    ShowText(" ");
    DiscardHandObject();
    return forward();
  }
  if (Is(name, "StartPuzzleEnquete")) {
    LeaveForScreen("EnqueteViaScript");
    CCore::GetInstance()->CreateModule("EnqueteViaInventaire");
    return forward();
  }
  for (int k = 0; k < 4; ++k)
    if (Is(name, ("SetMark" + std::to_string(k + 1)).c_str())) {
      // An argument that is not a number reads as 0, which hides the mark. The value is stored
      // even without a cell, and the hover text reads it from there.
      const int value = std::atoi(args);
      m_marks[k] = value;
      if (CLayoutCell* cell = m_markCells[k]) {
        cell->SetActive(value != 0);
        SetMarkSprite(cell, value);
      }
      return forward();
    }
  if (Is(name, "SetAvatar")) {
    const int value = std::atoi(args);
    // Values outside 0 to 4 fall back to frame 0. The frame is remembered so that BuildScreen can
    // apply it to a new avatar cell.
    m_avatarFrame = value >= 0 && value <= 4 ? value : 0;
    SetFrame(m_avatar, m_avatarFrame);
    return forward();
  }
  if (Is(name, "SayObjective")) {
    m_voiceSpeaker = "Player";
    // The priority objective comes first, then the ordinary one, then text 3782 when both ids are
    // -1. Nothing is spoken here: UpdateScreen raises the voice event on its next pass and resets
    // the id.
    m_voiceTextId = GetPriorityObjectiveId() != -1 ? GetPriorityObjectiveId()
                    : GetObjectiveId() != -1       ? GetObjectiveId()
                                                   : 3782;
    return forward();
  }
  if (Is(name, "DisableMenuButtons")) {
    for (CLayoutCell* cell : {m_menu, m_journal, m_bricolage, m_ideogramme, m_enquete})
      DisableCell(cell);
    return forward();
  }
  if (Is(name, "DisableEnquete")) {
    DisableCell(m_enquete);
    return forward();
  }
  return forward();
}

}  // namespace Vorngen
