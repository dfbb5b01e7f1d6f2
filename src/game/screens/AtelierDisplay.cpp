// What moves and shows in the assembly workshop: the objects' flights, the information text and
// its scrolling, the HUD cells lent, the marks and the shutter.
#include <cmath>
#include <cstring>

#include "engine/Core.h"
#include "game/MainInterface.h"
#include "game/hud/HudCells.h"
#include "game/inventory/CombiManager.h"
#include "game/inventory/Inventory.h"
#include "game/screens/AtelierParts.h"
#include "game/screens/AtelierScreen.h"
#include "game/screens/ScreenSprites.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/TxtItem.h"

namespace Vorngen {

using atelier::FrameCount;
using atelier::kInfoLines;
using atelier::kWhite;
using atelier::State;

namespace {

// Indexed by mark value minus one in SetMarkSprite, so the order is significant and the count must
// match the 1 to 9 range tested there.
constexpr const char* kMarkFiles[] = {
    "Spr\\I_atelier_crane.SPR",        "Spr\\I_atelier_conque.SPR",
    "Spr\\I_atelier_flute.SPR",        "Spr\\I_atelier_ivresse.SPR",
    "Spr\\I_atelier_legerete.SPR",     "Spr\\I_atelier_vitesse.SPR",
    "Spr\\I_atelier_ivresse.SPR",      "Spr\\I_atelier_vision_violette.SPR",
    "Spr\\I_atelier_vision_verte.SPR",
};

}  // namespace

// ---- flights ----

void CAtelierInterface::StartFlight(const CInventoryObject& object, std::unique_ptr<CSprItem> item,
                                    float x, float y, CLayoutCell* target, bool toCaph) {
  // The flight owns its sprite. When the source has none to give, one is set up from the object's
  // name, so there is something to move.
  if (!item) {
    item = std::make_unique<CSprItem>();
    item->Setup(object.name.c_str(), x, y, 0.0f, 0.0f);
  }
  // Also applied to a reused sprite, whose position still belongs to the place it came from.
  item->SetPosition(x, y);
  CFlyingObject flight;
  flight.object = object;
  flight.item = std::move(item);
  flight.target = target;
  flight.toCaph = toCaph;
  m_flights.push_back(std::move(flight));
}

void CAtelierInterface::StartFlightFromCell(const CInventoryObject& object, CLayoutCell* source,
                                            CLayoutCell* target, bool toCaph) {
  // Taking the item passes ownership here. A sprite goes on into the flight, and an item of
  // another kind is deleted because a flight cannot carry it.
  CItem* taken = source ? source->TakeItem() : nullptr;
  std::unique_ptr<CSprItem> item;
  if (taken && taken->GetKind() == kItemSprite)
    item.reset(static_cast<CSprItem*>(taken));
  else
    delete taken;
  // Without a source cell the flight starts from the origin.
  const float x = source ? source->m_x + 0.04541015625f : 0.0f;
  const float y = source ? source->m_y + 0.061848957f : 0.0f;
  StartFlight(object, std::move(item), x, y, target, toCaph);
}

// The caller has already removed the flight from the list, so the script call and the caph may act
// without disturbing a loop over it.
void CAtelierInterface::Land(CFlyingObject& flight) {
  const std::string& name = flight.object.name;
  if ((name == "ConqueDeBelbaab" || name == "Flute") && m_scriptManager)
    m_scriptManager->ActionNotifyScript(GetScriptHandle(), name.c_str(), "AvatarUpdate", nullptr,
                                        0);
  if (flight.toCaph) AddObjectToCaph(name, flight.object.serial);
}

void CAtelierInterface::UpdateFlights() {
  const float fps = CCore::GetInstance()->GetFramesPerSecond();
  // Scales the step to the frame rate: about 0.0167 at 60 frames per second and 0.0333 at 30, so a
  // flight covers one unit per second either way. A rate of zero gives a zero step, and flights
  // wait instead of dividing by zero.
  const float step = fps > 0.0f ? (60.0f / fps) * 0.016666668f : 0.0f;
  for (size_t i = 0; i < m_flights.size();) {
    CFlyingObject& flight = m_flights[i];
    CLayoutCell* target = flight.target.Get();
    // A flight whose target cell or sprite is missing counts as landed, so its object is still
    // delivered and the states waiting for an empty list are not stuck.
    bool landed = true;
    if (target && flight.item) {
      const float tx = target->m_x + 0.05126953125f, ty = target->m_y + 0.05126953125f;
      const float dx = tx - flight.item->GetX(), dy = ty - flight.item->GetY();
      const float distance = std::sqrt(dx * dx + dy * dy);
      // Stopping within one step prevents overshooting, and it also keeps the divisions below away
      // from a zero distance.
      if (distance > step) {
        landed = false;
        flight.item->SetPosition(flight.item->GetX() + dx / distance * step,
                                 flight.item->GetY() + dy / distance * step);
      }
    }
    if (!landed) {
      ++i;
      continue;
    }
    // Moved out first, because erasing invalidates the reference. The index is not advanced, since
    // the next flight has slid into this place.
    CFlyingObject done = std::move(flight);
    m_flights.erase(m_flights.begin() + static_cast<std::ptrdiff_t>(i));
    Land(done);
  }
}

// Finishes everything in progress within one call: flights, a completed combination and a
// decomposition. Afterwards no timer or voice is pending and clicks are accepted.
void CAtelierInterface::LandAllFlights() {
  CInventoryState& s = State();
  CCombiManager* combis = Combis();
  auto landAll = [this] {
    while (!m_flights.empty()) {
      CFlyingObject done = std::move(m_flights.front());
      m_flights.erase(m_flights.begin());
      Land(done);
    }
  };
  // Objects flying into the pane are placed already; a pair that completes the combination
  // completes it now.
  landAll();
  // Completing here sets a new state, so the test below picks the combination up. An incomplete
  // one goes idle and stays in the pane.
  if (combis && m_combiState == kFlyingIn) {
    if (combis->IsCombiComplete(s.currentCombiSerial))
      CompleteCurrentCombination();
    else
      m_combiState = kIdle;
  }
  // A completed combination whose results are still shown sends them to the pile at once.
  const bool completed = combis && m_combiState != kIdle && m_combiState != kLanding &&
                         combis->IsCombiComplete(s.currentCombiSerial);
  if (completed) {
    // Jumps over the comic, the screen change and the display time. One step launches the results
    // and leaves the state at kLanding, and landAll then delivers them.
    m_combiState = kResultsLeave;
    RunCombiStateMachine();
    landAll();
  }
  // Does the work of the kLanding step itself. It also covers a call that arrives while the
  // results were already in flight.
  if (combis && m_combiState == kLanding) {
    s.currentCombiSerial = combis->DeleteCombi(s.currentCombiSerial);
    m_combiState = kIdle;
  }
  // A decomposition sends its parts to the pile at once.
  if (s.currentDecompositionSerial != -1) {
    // If the parts are already flying, launching them again would deliver them twice.
    if (m_decompState != kDecompLanding) {
      m_decompState = kDecompPartsLeave;
      RunDecompositionStateMachine();
    }
    landAll();
    // With no flight left, this second step runs kDecompLanding, which deletes the instance and
    // resets the serial.
    RunDecompositionStateMachine();
  }
  // A timer left positive would send the idle states straight on to showing.
  m_decompTimer = -1;
  m_combiTimer = -1;
  m_voiceTextId = -1;
  m_interactive = true;
}

// ---- text, marks, shutter ----

void CAtelierInterface::ShowHandInfoText() {
  CInventoryState& s = State();
  CCombiManager* combis = Combis();
  const std::string& hand = s.hand.name;
  std::string text = Text(105) + NameText(hand);
  const int desc = GetObjectDescTextId(hand);
  const std::string description = Text(desc);
  // The description is left out when it has no text id, is empty or begins with '~'.
  if (desc != -1 && !description.empty() && description[0] != '~') text += "\r\n\r\n" + description;
  if (combis && combis->IsObjectOfClass("@Fruits", hand)) text += "\r\n\r\n" + Text(3904);
  // Only the first matching class adds its line, so the order of the list is a priority. The fruit
  // line above is independent and can appear together with one of these.
  if (combis)
    for (const auto& [cls, id] : {std::pair{"@VerresPleins", 3161},
                                  {"@CasserolesVidables", 3162},
                                  {"@RecipientsVidables", 3163},
                                  {"@Nourriture", 3164}})
      if (combis->IsObjectOfClass(cls, hand)) {
        text += "\r\n\r\n" + Text(id);
        break;
      }
  s.infoText = text;
  if (!m_hud) return;
  CTxtItem* item = HudTextItem();
  m_textLines = item ? item->GetLineCount() : 0;
  m_hud->DisplayTextString(s.infoText.c_str(), CColor(kWhite), m_textLines < kInfoLines ? 2 : 0);
  // Counted again after the new text is displayed, because the arrows depend on its length and not
  // on the previous text's.
  if (item) m_textLines = item->GetLineCount();
  UpdateTextArrows();
}

void CAtelierInterface::UpdateTextArrows() {
  CLayoutCell* up = m_hud ? m_hud->GetHudCell("TxtUp") : nullptr;
  CLayoutCell* down = m_hud ? m_hud->GetHudCell("TxtDown") : nullptr;
  // Scrolling belongs to the text of the object in hand. With an empty hand, a timed message or a
  // voice, the arrows hide and the scroll returns to the top.
  const bool text = State().dragged && m_hud && m_hud->GetTimedTextStart() < 0 &&
                    m_combiState != kVoice && m_combiState != kOutcomeVoice;
  if (!text) ResetTextScroll();
  if (up) up->m_visible = text && m_textScroll > 0;
  // A text of at most kInfoLines lines never gets a down arrow, since the scroll is never below
  // zero.
  if (down) down->m_visible = text && m_textScroll < m_textLines - kInfoLines;
}

void CAtelierInterface::ScrollInfoText(bool up) {
  m_textScroll = up ? std::max(0, m_textScroll - 6) : std::min(m_textLines - 2, m_textScroll + 6);
  if (m_textScroll < 0) m_textScroll = 0;
  if (CTxtItem* item = HudTextItem()) item->SetFirstLine(m_textScroll);
  UpdateTextArrows();
}

// Null when there is no HUD, no active area, or an item of another kind in it, so callers test the
// result.
CTxtItem* CAtelierInterface::HudTextItem() const {
  CLayoutCell* area = m_hud ? m_hud->GetActiveTextArea() : nullptr;
  return area ? dynamic_cast<CTxtItem*>(area->GetItem()) : nullptr;
}

void CAtelierInterface::ResetTextScroll() {
  m_textScroll = 0;
  if (CTxtItem* item = HudTextItem()) item->SetFirstLine(0);
}

void CAtelierInterface::LendHudCells() {
  LendHud(m_rootCell);
  if (!m_hud) return;
  // Chosen before the active text area is fetched below, so the area switched on is this one.
  m_hud->SelectTextArea(0);
  if (CLayoutCell* info = m_hud->GetHudCell("TxtInfo")) info->SetActive(false);
  for (const char* name : {"TxtUp", "TxtDown", "FondDuTexte"})
    if (CLayoutCell* cell = m_hud->GetHudCell(name)) cell->SetActive(true);
  if (CLayoutCell* area = m_hud->GetActiveTextArea()) area->SetActive(true);
  // The workshop shows the object in hand at the cursor, so the HUD's own cells for it are
  // switched off.
  for (const char* name : {"InHand", "Taken"})
    if (CLayoutCell* cell = m_hud->GetHudCell(name)) cell->SetActive(false);
  m_hud->ShowBackToGame(true);
}

void CAtelierInterface::SetMarkSprite(CLayoutCell* cell, int value) {
  if (!cell) return;
  cell->DeleteItem();
  // The old mark is already gone, so a value outside 1 to 9 leaves the cell empty. The test also
  // guards the table index.
  if (value < 1 || value > 9) return;
  cell->SetItem(NewSprite(("SPR_Mark" + std::to_string(value)).c_str(), kMarkFiles[value - 1]));
}

// Counts the pending combinations and moves the shutter when the count leaves or reaches zero.
// States 5, 10 and 20 are opening, in motion and open; 25, 30 and 0 are closing, in motion and
// closed.
void CAtelierInterface::UpdateShutter() {
  CCombiManager* combis = Combis();
  int count = 0;
  if (combis)
    for (int32_t s = combis->GetFirstCombiSerial(); s != -1; s = combis->GetNextCombiSerial(s))
      ++count;
  // Only the crossing matters: going from 3 to 2 changes nothing, while 1 to 0 closes and 0 to 1
  // opens. A crossing during an animation starts the opposite one.
  if (m_lastPendingCount > 0 && count == 0) m_shutterState = 25;
  if (m_lastPendingCount == 0 && count > 0) m_shutterState = 5;
  m_lastPendingCount = count;
  CSprItem* sprite = CellSprite(m_shutter);
  const int last = std::max(0, FrameCount(sprite) - 1);
  switch (m_shutterState) {
    case 5:
      // Without a sprite the states still advance and the sounds still play.
      if (sprite) {
        sprite->m_animated = true;
        sprite->m_loop = false;
        sprite->m_reverse = false;
        sprite->m_curFrame = 0;
      }
      PlaySound("AT_OuvreZone");
      m_shutterState = 10;
      break;
    case 10:
      // Held on the last frame with the animation off, so the shutter stays open until the count
      // returns to zero.
      if (!sprite || sprite->m_curFrame >= last) {
        if (sprite) {
          sprite->m_curFrame = last;
          sprite->m_animated = false;
        }
        m_shutterState = 20;
      }
      break;
    case 25:
      if (sprite) {
        sprite->m_animated = true;
        sprite->m_loop = false;
        // Closing plays the same frames backwards, so it starts from the last one and ends when
        // frame 0 is reached.
        sprite->m_reverse = true;
        sprite->m_curFrame = last;
      }
      PlaySound("AT_FermeZone");
      m_shutterState = 30;
      break;
    case 30:
      if (!sprite || sprite->m_curFrame <= 0) {
        if (sprite) {
          sprite->m_curFrame = 0;
          sprite->m_animated = false;
        }
        m_shutterState = 0;
      }
      break;
    default:
      break;
  }
}

void CAtelierInterface::LeaveForScreen(const char* screen) {
  // The scroll is reset while the HUD is still lent, since it acts on the HUD's active text area.
  // This function only notes the screen to go to; creating it is left to the caller.
  ResetTextScroll();
  ReturnHud(m_rootCell);
  m_returnCountdown = 2;
  m_pendingScreen = screen;
  DropCarriedItem();
}

}  // namespace Vorngen
