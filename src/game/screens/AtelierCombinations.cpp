// The assembly workshop's combination pane: objects sent into it, the combinations completed,
// recorded and played, the pane's state machine, the decomposition and the browsing arrows.
#include <cstring>

#include "display/InputState.h"
#include "engine/Core.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "game/inventory/CombiManager.h"
#include "game/inventory/Inventory.h"
#include "game/screens/AtelierParts.h"
#include "game/screens/AtelierScreen.h"
#include "script/LiveObjects.h"
#include "script/ScriptFunction.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace Vorngen {

using atelier::Begins;
using atelier::CopyGlobal;
using atelier::Format;
using atelier::FrameCount;
using atelier::HandEmpty;
using atelier::Indexed;
using atelier::kHintEmptyPane;
using atelier::kTimedWhite;
using atelier::kWhite;
using atelier::LogNoItem;
using atelier::Now;
using atelier::PaneElement;
using atelier::PaneElementsOf;
using atelier::ShowIsOver;
using atelier::State;

// ---- combinations ----

std::string CAtelierInterface::FindOverstockedResult(int32_t serial) {
  // Returns the name of the first result that is already owned more than twice, so 2 owned passes
  // and 3 blocks. An empty string means nothing blocks, which also covers a null manager, an
  // unknown serial and an instance that is not complete yet. Callers ask on a trial clone or a
  // newly matched instance, before anything leaves the hand.
  CCombiManager* combis = Combis();
  if (!combis || !combis->IsCombiComplete(serial)) return "";
  const CCombiInstance* pending = combis->GetCombiInstance(serial);
  if (!pending) return "";
  // Results named "NULL" stand for no object and are not counted.
  for (const CCombiElement& result : pending->combi.results)
    if (result.Name() != "NULL" && CountOwnedObjects(result.Name()) > 2) return result.Name();
  return "";
}

// Only informs the player. The callers delete the instance they tested and leave the hand as it
// was.
void CAtelierInterface::RefuseOverstocked(const std::string& name) {
  ShowTimed(Text(2157) + " " + NameText(name), 4000, kTimedWhite);
  PlaySound("AT_MarchePas");
}

// Shows a pairing that is already made: both objects must have been placed in the current
// combination, and the two slots are the pane positions they received. It launches the flights,
// empties the places the objects came from and hands over to kFlyingIn, which decides what happens
// once they land.
void CAtelierInterface::SendIntoPane(const CInventoryObject& hand, int handSlot,
                                     const CInventoryObject& target, CLayoutCell* cell,
                                     int targetSlot, const std::string& emptyName, int emptyHint) {
  CCore* core = CCore::GetInstance();
  CInventoryState& s = State();
  // Positions are fractions of the game's size, the unit the flights use. The cast keeps the
  // division in floating point.
  const float mx = static_cast<float>(InputState.mouseX) / core->GetGameWidth();
  const float my = static_cast<float>(InputState.mouseY) / core->GetGameHeight();
  // A slot outside the pane gives a null target, and UpdateFlights lands such a flight at once
  // instead of leaving it in the air.
  auto pane = [&](int i) {
    return i >= 0 && i < kWorkshopPaneCells ? s.paneCells[static_cast<size_t>(i)].Get() : nullptr;
  };
  // The cursor carries a duplicate made by AttachDraggedItemToCursor, so it is dropped separately.
  // The hand's own sprite is the one that flies.
  DropCarriedItem();
  StartFlight(hand, std::move(s.dragged), mx, my, pane(handSlot), false);
  // Neither flight is marked for the caph, because the combination already holds both objects and
  // landing must not add them to the pile as well.
  StartFlightFromCell(target, cell, pane(targetSlot), false);
  ShowTimed(Text(92) + "\r\n" + NameText(hand.name) + "\r\n" + NameText(target.name), 2000,
            kTimedWhite);
  // The target leaves its place: a grid entry is emptied here, a caph entry by the caller.
  int c = 0, r = 0;
  // The target may be a reference to the very tab entry erased here, as when TakeFromGridCell
  // passes it, so nothing may read the target after this line.
  if (FindGridPlace(cell, c, r)) s.tabs[static_cast<size_t>(s.currentTab)].erase({c, r});
  if (cell) {
    cell->SetHint("");
    cell->m_name = emptyName;
    cell->SetHintId(emptyHint);
  }
  // The dragged sprite has already moved into its flight, so this resets an empty pointer and
  // clears the hand's data.
  ClearHandAfterUse();
  // Clicks stay blocked until kFlyingIn finds the combination incomplete or, if it is complete,
  // until its results have landed.
  m_interactive = false;
  m_combiState = kFlyingIn;
}

// Tries to add both objects to the current combination, then looks for another one that takes the
// pair. True means both objects have left their places; the caller must then drop the target if it
// lies in the caph. False leaves the hand and the target where they were.
bool CAtelierInterface::CombineHandWith(const CInventoryObject& target, CLayoutCell* cell,
                                        const std::string& emptyName, int emptyHint) {
  CCombiManager* combis = Combis();
  CInventoryState& s = State();
  if (!combis) return false;
  // Copied because the hand's state is cleared inside SendIntoPane, while this function still
  // passes the object around.
  const CInventoryObject hand = s.hand;
  int32_t& current = s.currentCombiSerial;
  // The serial can be set while its instance no longer exists, so both are tested.
  if (current != -1 && combis->GetCombiInstance(current)) {
    // The placements are tried on a clone. If the hand fits but the target does not, the real
    // combination must not be left holding only one of them.
    const int32_t trial = combis->CloneCombi(current);
    if (combis->PlaceObjectInCombi(trial, hand) >= 0) {
      if (combis->PlaceObjectInCombi(trial, target) >= 0) {
        const std::string over = FindOverstockedResult(trial);
        combis->DeleteCombi(trial);
        if (!over.empty()) {
          RefuseOverstocked(over);
          return false;
        }
        // The same two placements, known to succeed, are repeated on the real instance. Their
        // return values are the pane slots the flights aim for.
        const int i = combis->PlaceObjectInCombi(current, hand);
        const int j = combis->PlaceObjectInCombi(current, target);
        SendIntoPane(hand, i, target, cell, j, emptyName, emptyHint);
        return true;
      }
      combis->TakeObjectFromCombi(trial, hand.name);
    }
    // The pair does not fit the current combination, which stays pending and unchanged while
    // another one is searched for.
    combis->DeleteCombi(trial);
  }
  int i = -1, j = -1;
  int32_t serial = -1;
  // On success the serial names an instance that already holds both objects at slots i and j. That
  // is why a refusal below has to delete it and why nothing is placed again before the flights.
  if (!combis->FindMatchingCombis(hand, target, i, j, serial)) {
    ShowTimedId(91, 2000, kTimedWhite);
    PlaySound("AT_MarchePas");
    return false;
  }
  const std::string over = FindOverstockedResult(serial);
  if (!over.empty()) {
    combis->DeleteCombi(serial);
    RefuseOverstocked(over);
    return false;
  }
  // This reference writes the shared state. The combination shown before is not deleted, so the
  // arrows can still bring it back.
  current = serial;
  SendIntoPane(hand, i, target, cell, j, emptyName, emptyHint);
  return true;
}

// An empty hand on a cell named "objcmb..." takes that object back. A full hand adds its object to
// the current combination, whichever pane cell was clicked. RefreshPane writes the name prefix
// this test relies on.
void CAtelierInterface::OnPaneCellClick(CLayoutCell* cell) {
  CCombiManager* combis = Combis();
  CInventoryState& s = State();
  if (!combis) return;
  const int position = FindPanePosition(cell);
  if (Begins(cell->m_name, "objcmb") && HandEmpty()) {
    if (!cell->GetItem()) return LogNoItem(cell);
    // The object is the placed element shown at that position, not a name read from the cell.
    CCombiInstance* pending = combis->GetCombiInstance(s.currentCombiSerial);
    const CCombiElement* shown = nullptr;
    if (pending && position >= 0) {
      // Pane positions count the operands first, then the results. With 3 operands and 1 result,
      // position 1 is the second operand, position 3 is result 0 and position 4 is nothing. The
      // subtraction cannot wrap, since it runs only when p is at least the operand count.
      const size_t p = static_cast<size_t>(position);
      const auto& ops = pending->combi.operands;
      const auto& res = pending->combi.results;
      if (p < ops.size())
        shown = &ops[p];
      else if (p - ops.size() < res.size())
        shown = &res[p - ops.size()];
    }
    CCombiElement element;
    // The lookup fills a local element. The pointer into the instance is not used after this,
    // because taking the object out or deleting the combination may invalidate it.
    if (!shown || !combis->FindOperandInCombi(s.currentCombiSerial, shown->Name(), element)) {
      PlaySound("AT_MarchePas");
      return;
    }
    const CInventoryObject object = element.object;
    cell->DeleteItem();
    // The place keeps the object's name but loses the "objcmb" prefix, so a later click no longer
    // reads it as an object to take.
    cell->m_name = Format("knowncmb", object.name, position);
    cell->SetHintId(81);
    TakeInHand(object, cell);
    combis->TakeObjectFromCombi(s.currentCombiSerial, object.name);
    // Taking back the last object leaves a combination that has not been started. It is deleted,
    // and the serial returned by the deletion becomes the current one.
    if (!combis->IsCombiStarted(s.currentCombiSerial))
      s.currentCombiSerial = combis->DeleteCombi(s.currentCombiSerial);
    return;
  }
  if (HandEmpty()) return;
  if (s.currentCombiSerial == -1 || !combis->GetCombiInstance(s.currentCombiSerial))
    return PlaySound("AT_MarchePas");
  // The clone answers two questions before the hand is touched: whether the object fits, and
  // whether it would complete a combination with an overstocked result.
  const int32_t trial = combis->CloneCombi(s.currentCombiSerial);
  if (combis->PlaceObjectInCombi(trial, s.hand) < 0) {
    ShowTimedId(93, 2000, kWhite);
    PlaySound("AT_MarchePas");
  } else if (const std::string over = FindOverstockedResult(trial); !over.empty()) {
    RefuseOverstocked(over);
  } else {
    combis->PlaceObjectInCombi(s.currentCombiSerial, s.hand);
    ClearHandAfterUse();
    // No flight is launched on this path, so completion happens here and not in kFlyingIn.
    if (combis->IsCombiComplete(s.currentCombiSerial)) {
      CompleteCurrentCombination();
      PlaySound("AT_Reussi");
    } else {
      PlaySound("AT_Daccord");
    }
  }
  // None of the three branches returns early, so the clone is deleted after a misfit, a refusal
  // and a success alike.
  combis->DeleteCombi(trial);
}

// Needs a valid manager and a current combination that is complete; the callers check both. The
// outcome decides the next state, and clicks stay blocked until the results have landed.
void CAtelierInterface::CompleteCurrentCombination() {
  CCombiManager* combis = Combis();
  const int32_t serial = State().currentCombiSerial;
  combis->CompleteCombi(serial);
  // Cleared before the outcome is chosen, because only some rules set a script and kComic would
  // otherwise reopen the previous one.
  m_comicScript.clear();
  RecordPerformedCombination();
  m_combiState = PlayCombiOutcome(combis->GetCombiId(serial));
  m_interactive = false;
}

// Takes effect once per rule: performing the same rule again returns before the history, the HUD
// event and the set are touched.
void CAtelierInterface::RecordPerformedCombination() {
  CInventoryState& s = State();
  CCombiManager* combis = Combis();
  const CCombiInstance* pending = combis ? combis->GetCombiInstance(s.currentCombiSerial) : nullptr;
  if (!pending || !pending->rule) return;
  const std::string& rule = *pending->rule;
  if (s.performedRules.count(rule)) return;
  CGameCore* game = CGameCore::Get();
  // The history entry is added whenever the game core exists, since that call comes before the
  // other conditions. The bricolage cell appears only for the first rule recorded, so this test
  // must run before the insert at the end.
  if (game && game->GetCombiHistory().AddCombiHistoryEntry(pending->combi) &&
      s.performedRules.empty() && m_bricolage)
    m_bricolage->m_visible = true;
  if (!pending->combi.info.empty() && m_hud) m_hud->RaiseChangeQIEvent(pending->combi.info.c_str());
  s.performedRules.insert(rule);
}

// Plays the rule's special effects and returns the state to continue with. A rule without an entry
// returns kComic with an empty script, which opens nothing and passes on.
int32_t CAtelierInterface::PlayCombiOutcome(const std::string& rule) {
  // With once set, the line is spoken a single time and remembered in the inventory flag named
  // after the rule. A null speaker means no voice, and a null soundEvent means no sound.
  struct Outcome {
    const char* rule;
    bool once;
    const char* speaker;
    int text;
    const char* soundEvent;
  };
  static constexpr Outcome kOutcomes[] = {
      {"Combi042", true, "Player", 2188, nullptr},
      {"Combi043", true, "Player", 2188, nullptr},
      {"Combi046", true, "Player", 2188, nullptr},
      {"Combi047", true, "Player", 2188, nullptr},
      {"Combi049", true, "Player", 2188, nullptr},
      {"Combi063", true, "Player", 2190, nullptr},
      {"Combi016", true, "Insecte", 2192, nullptr},
      {"Combi085", true, "Insecte", 2193, nullptr},
      {"Combi130", true, "Insecte", 2194, nullptr},
      {"Combi112", true, "Insecte", 2199, nullptr},
      {"Combi114", true, "Insecte", 2200, nullptr},
      {"Combi116", true, "Insecte", 2202, nullptr},
      {"Combi118", true, "Insecte", 2201, nullptr},
      {"Combi120", true, "Insecte", 2198, nullptr},
      {"Combi201", false, "Player", 2976, "DestructionBuste"},
      {"Combi202", false, nullptr, 0, "DestructionBuste"},
      {"Combi203", false, "Player", 3158, nullptr},
      {"Combi204", false, "Player", 3158, nullptr},
      {"Combi070", false, "Player", 2977, nullptr},
  };
  // This lies outside the table's once check, so the sound is raised every time although the
  // spoken line is not.
  if (rule == "Combi063" && m_hud) m_hud->RaiseSoundEvent("MushroomLowExplosion", 0);
  // The comparison is alphabetical, so the length matters: "Combi1325" also sorts between the two
  // bounds and would match without the size test.
  if (rule >= "Combi131" && rule <= "Combi134" && rule.size() == 8) {
    m_comicScript = "scp/bds/BD_33.scp";
    return kComic;
  }
  for (const Outcome& o : kOutcomes) {
    if (rule != o.rule) continue;
    // Raised before the speaker is tested, so Combi202, which has no speaker, still gets its sound
    // and then continues to kComic.
    if (o.soundEvent && m_hud) m_hud->RaiseSoundEvent(o.soundEvent, 0);
    if (o.once) {
      if (GetInventoryFlag(rule) != 0) return kComic;
      // The line waits until the script global equals 1. Returning before the flag is set keeps it
      // available for a later completion.
      if (rule == "Combi085") {
        float visited = 0.0f;
        CScriptFunction::GetGlobalFloat("bDejaVenuEn2L", visited);
        if (visited != 1.0f) return kComic;
      }
      SetInventoryFlag(rule, 1);
    }
    if (!o.speaker) return kComic;
    m_voiceSpeaker = o.speaker;
    m_voiceTextId = o.text;
    RefreshCombiPane();
    return kOutcomeVoice;
  }
  return kComic;
}

// Must run while the combination still exists, so kResultsLeave calls it before kLanding deletes
// the instance. With operand A kept and B and C not, the kept list reads "A" and the used list "B
// ; C".
std::string CAtelierInterface::BuildCombiInfoText() {
  CCombiManager* combis = Combis();
  const CCombiInstance* pending =
      combis ? combis->GetCombiInstance(State().currentCombiSerial) : nullptr;
  std::string results, kept, used;
  auto join = [this](std::string& list, const std::string& name) {
    if (!list.empty()) list += " ; ";
    list += NameText(name);
  };
  if (pending) {
    for (const CCombiElement& r : pending->combi.results)
      if (r.Name() != "NULL") join(results, r.Name());
    for (const CCombiElement& o : pending->combi.operands) join(o.kept ? kept : used, o.Name());
  }
  // Also reached when there is no pending combination or when its results are all "NULL".
  if (results.empty()) results = Text(3790);
  return Text(94) + "\r\n" + Text(95) + results + "\r\n" + Text(97) + kept + "\r\n" + Text(98) +
         used + "\r\n";
}

void CAtelierInterface::ClearPunctuation() {
  for (CLiveCell& live : State().punctuationCells)
    if (CLayoutCell* cell = live.Get()) cell->DeleteItem();
}

// Rebuilds the pane's cells from the instance: item, hint and name. The name matters beyond
// display, since its prefix tells OnPaneCellClick what a click means.
void CAtelierInterface::RefreshPane(bool decomposition) {
  CInventoryState& s = State();
  ClearPunctuation();
  const std::vector<PaneElement> shown =
      PaneElementsOf(Combis(), decomposition ? s.currentDecompositionSerial : s.currentCombiSerial);
  auto unknown = [&](const std::string& name) {
    return m_unknown ? m_unknown->Duplicate(name.c_str(), m_unknown->GetX(), m_unknown->GetY())
                     : nullptr;
  };
  for (int i = 0; i < kWorkshopPaneCells; ++i) {
    CLayoutCell* cell = s.paneCells[static_cast<size_t>(i)].Get();
    if (!cell) continue;
    // Done before a case is chosen, because the empty cases set no item and rely on the cell being
    // bare.
    cell->DeleteItem();
    // Cells beyond the last element are cleared too, so a shorter combination leaves nothing
    // behind from a longer one.
    const bool past = static_cast<size_t>(i) >= shown.size();
    const CCombiElement* e = past ? nullptr : shown[static_cast<size_t>(i)].element;
    const bool result = !past && shown[static_cast<size_t>(i)].result;
    const bool named = e && e->Name() != "NULL";
    // The value for no element must stay different from the kCombiState values: the combination's
    // unknown case reads the element's name without testing the pointer.
    const int32_t state = e ? e->state : -1;
    // The decomposition cases come first and end in a catch-all, so the cases after it apply to
    // combinations only. A taken element still shows its object in a decomposition but gives an
    // empty cell in a combination.
    if (decomposition && state == kCombiStateUnknown) {
      cell->m_name = Indexed("voiddecmb", i);
      cell->SetItem(unknown(cell->m_name));
      cell->SetHintId(kHintEmptyPane);
    } else if (decomposition && state == kCombiStateKnown && named) {
      cell->m_name = Format("knowndecmb", e->Name(), i);
      cell->SetItem(unknown(cell->m_name));
      cell->SetHintId(kHintEmptyPane);
    } else if (decomposition && (state == kCombiStatePlaced || state == kCombiStateTaken) &&
               named) {
      cell->m_name = Format("objdecmb", e->Name(), i);
      cell->SetItem(CopyGlobal(e->Name(), cell->m_name).release());
      cell->SetHintId(GetObjectNameTextId(e->Name()));
    } else if (decomposition) {
      cell->m_name = Indexed("voiddecmb", i);
      cell->SetHintId(kHintEmptyPane);
    } else if (state == kCombiStateUnknown) {
      cell->m_name = Format("unknowncmb", e->Name(), i);
      cell->SetItem(unknown(cell->m_name));
      cell->SetHintId(result ? 82 : 83);
    } else if (state == kCombiStateKnown && named) {
      cell->m_name = Format("knowncmb", e->Name(), i);
      cell->SetItem(unknown(cell->m_name));
      cell->SetHintId(83);
    } else if (state == kCombiStatePlaced && named) {
      // This is the prefix that lets an empty hand take the object back.
      cell->m_name = Format("objcmb", e->Name(), i);
      cell->SetItem(CopyGlobal(e->Name(), cell->m_name).release());
      cell->SetHintId(GetObjectNameTextId(e->Name()));
    } else {
      cell->m_name = Indexed("voidcmb", i);
      cell->SetHintId(kHintEmptyPane);
    }
    // Sign i-1 stands between elements i-1 and i, so n elements get n-1 signs. For two operands
    // and a result, sign 0 keeps the sprite's own frame and sign 1, before the first result, uses
    // frame 1.
    if (i == 0 || past || !m_punct) continue;
    if (CLayoutCell* punct = s.punctuationCells[static_cast<size_t>(i - 1)].Get()) {
      const bool firstResult = result && !shown[static_cast<size_t>(i - 1)].result;
      CSprItem* sign =
          m_punct->Duplicate(Indexed("punc", i - 1).c_str(), m_punct->GetX(), m_punct->GetY());
      if (sign && firstResult && FrameCount(sign) > 1) sign->m_curFrame = 1;
      punct->SetItem(sign);
    }
  }
}

// Advances one step per call. A completed combination goes through kComic, kScreen, kArmTimer,
// kIdle, kShowing, kResultsLeave and kLanding, then back to kIdle.
void CAtelierInterface::RunCombiStateMachine() {
  CInventoryState& s = State();
  CCombiManager* combis = Combis();
  if (!combis) return;
  // A running decomposition has the pane to itself. The combination's state and arrows stand still
  // until its serial is -1 again.
  if (s.currentDecompositionSerial != -1) return RunDecompositionStateMachine();
  UpdateCombiArrows();
  switch (m_combiState) {
    case kShowing:
      if (ShowIsOver(m_combiTimer)) m_combiState = kResultsLeave;
      break;
    case kResultsLeave: {
      // The results and the kept operands leave, the shell and the flute to the avatar.
      EmptyPane(s.currentCombiSerial, "voidcmb", [&](const CCombiElement& e, bool result) {
        // Null means the element does not fly and is simply removed: unnamed results and operands
        // that are used up. The cast is needed because both returns of the lambda must have the
        // same type.
        if (e.Name() == "NULL" || (!result && !e.kept)) return static_cast<CLayoutCell*>(nullptr);
        return e.Name() == "ConqueDeBelbaab" || e.Name() == "Flute" ? m_avatar
                                                                    : s.caphCells[0].Get();
      });
      ShowTimed(BuildCombiInfoText(), 5000, kWhite);
      m_combiState = kLanding;
      ClearPunctuation();
      break;
    }
    case kLanding:
      // Objects join the pile only as they land, so clicks return and the instance is deleted once
      // the last flight is gone.
      if (m_flights.empty()) {
        m_interactive = true;
        s.currentCombiSerial = combis->DeleteCombi(s.currentCombiSerial);
        m_combiState = kIdle;
      }
      break;
    case kComic:
      if (!m_comicScript.empty()) {
        if (CGameCore* game = CGameCore::Get()) game->OpenComics(m_comicScript);
      }
      m_combiState = kScreen;
      break;
    case kScreen:
      // This rule opens another screen. The state still moves on to kArmTimer, so the show
      // continues from there.
      if (combis->GetCombiId(s.currentCombiSerial) == "Combi003") {
        m_interactive = true;
        LeaveForScreen("ZoomLettreChapeau");
        CCore::GetInstance()->CreateModule("ZoomLettreChapeau");
      }
      m_combiState = kArmTimer;
      break;
    case kArmTimer:
      // Going through kIdle first makes the default case draw the finished pane. It then finds the
      // timer set and moves to kShowing.
      m_combiState = kIdle;
      m_combiTimer = Now();
      break;
    case kFlyingIn:
      // Both objects were placed before they took off, so completeness is already settled. Waiting
      // only lets the flights finish before the outcome starts.
      if (m_flights.empty()) {
        if (combis->IsCombiComplete(s.currentCombiSerial)) {
          RefreshCombiPane();
          CompleteCurrentCombination();
          PlaySound("AT_Reussi");
        } else {
          m_interactive = true;
          PlaySound("AT_Daccord");
          m_combiState = kIdle;
        }
      }
      break;
    case kVoice:
      break;
    default:
      RefreshCombiPane();
      if (m_combiTimer > 0) m_combiState = kShowing;
      break;
  }
}

// The current decomposition serial must be set beforehand. The timer started here is what moves
// the idle state on to kDecompShowing.
void CAtelierInterface::StartDecomposition() {
  if (CCombiManager* combis = Combis())
    combis->MakeResultsAvailable(State().currentDecompositionSerial);
  m_interactive = false;
  m_decompTimer = Now();
}

void CAtelierInterface::RunDecompositionStateMachine() {
  CInventoryState& s = State();
  CCombiManager* combis = Combis();
  // A reference, so setting it to -1 at the end clears the shared state and gives the pane back to
  // the combinations.
  int32_t& serial = s.currentDecompositionSerial;
  switch (m_decompState) {
    case kDecompShowing:
      if (ShowIsOver(m_decompTimer)) m_decompState = kDecompPartsLeave;
      break;
    case kDecompPartsLeave: {
      // The operands go to the pile.
      EmptyPane(serial, "voiddecmb", [&](const CCombiElement& e, bool result) {
        // Results are removed from the pane without flying, and so are operands named "NULL".
        return result || e.Name() == "NULL" ? nullptr : s.caphCells[0].Get();
      });
      // The text reads the instance, so it is built before kDecompLanding deletes it.
      ShowTimed(BuildDecompositionInfoText(), 4000, kWhite);
      m_decompState = kDecompLanding;
      ClearPunctuation();
      break;
    }
    case kDecompLanding:
      if (m_flights.empty()) {
        m_interactive = true;
        // Deleted before the serial is reset, since the call needs the old value.
        if (combis) combis->DeleteCombi(serial);
        m_decompState = kDecompIdle;
        serial = -1;
      }
      break;
    default:
      RefreshPane(true);
      if (m_decompTimer > 0) m_decompState = kDecompShowing;
      break;
  }
}

std::string CAtelierInterface::BuildDecompositionInfoText() {
  std::string results, operands;
  auto join = [this](std::string& list, const std::string& name) {
    if (!list.empty()) list += " ; ";
    list += NameText(name);
  };
  for (const PaneElement& shown : PaneElementsOf(Combis(), State().currentDecompositionSerial))
    if (!shown.result || shown.element->Name() != "NULL")
      join(shown.result ? results : operands, shown.element->Name());
  return Text(100) + results + "\r\n" + Text(101) + operands + "\r\n";
}

// Asks the target function where each element goes. A cell means a flight there, and null means
// the item is deleted on the spot.
void CAtelierInterface::EmptyPane(int32_t serial, const char* emptyName, const PaneTarget& target) {
  CInventoryState& s = State();
  CLayoutCell* caph = s.caphCells[0].Get();
  const std::vector<PaneElement> shown = PaneElementsOf(Combis(), serial);
  for (size_t i = 0; i < shown.size() && i < kWorkshopPaneCells; ++i) {
    CLayoutCell* cell = s.paneCells[i].Get();
    const CCombiElement& e = *shown[i].element;
    // A missing pane cell is accepted: the flight then starts without a source, and the object
    // still arrives. Only flights to the first caph cell add to the pile on landing.
    if (CLayoutCell* to = target(e, shown[i].result))
      StartFlightFromCell(e.object, cell, to, to == caph);
    else if (cell)
      cell->DeleteItem();
    if (cell) {
      // Renaming removes the "objcmb" prefix, so a click cannot take an object that has just left.
      cell->m_name = Indexed(emptyName, static_cast<int>(i));
      cell->SetHintId(kHintEmptyPane);
    }
  }
}

// An arrow shows only when something is pending and the current combination is not already at that
// end of the list.
void CAtelierInterface::UpdateCombiArrows() {
  CCombiManager* combis = Combis();
  const int32_t current = State().currentCombiSerial;
  const bool any = combis && combis->GetFirstCombiSerial() != -1;
  if (m_up) m_up->m_visible = any && !combis->IsFirstCombi(current);
  if (m_down) m_down->m_visible = any && !combis->IsLastCombi(current);
}

void CAtelierInterface::StepCombiNavigation(bool up) {
  CCombiManager* combis = Combis();
  int32_t& current = State().currentCombiSerial;
  if (!combis) return;
  const int32_t next =
      up ? combis->GetPrevCombiSerial(current) : combis->GetNextCombiSerial(current);
  // A negative serial means there is no neighbour, and the current combination is kept. Nothing is
  // redrawn here; the state machine's default case does that.
  if (next >= 0) current = next;
}

}  // namespace Vorngen
