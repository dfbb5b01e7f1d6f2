// The isotope balance: its cells and sprites, carrying isotopes to the pans, the weighing and
// its deductions, the timed return of the pans and the end of the puzzle.
#include "game/screens/BalanceScreen.h"

#include <cstring>
#include <string>

#include "engine/Core.h"
#include "game/GameCore.h"
#include "game/screens/PuzzleParts.h"
#include "image/Color.h"
#include "script/ScriptFunction.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace Vorngen {

namespace {

// Cell positions are written in pixels of a 1024 by 768 design and divided by these, so the layout
// receives fractions of the screen: x = 512 becomes 0.5.
constexpr float kW = 1024.0f;
constexpr float kH = 768.0f;
// Script global holding progress across visits: 0 before the first one, 1 once the introduction
// has been raised, 2 after a solution in at most two weighings.
constexpr const char* kProgress = "bPuzzleBalanceL";
constexpr const char* kSpeaker = "Insecte";

const ScreenInterfaceSpec kBalanceInterfaceSpec = puzzle::ScriptedPuzzleInterfaceSpec(true);

// A null sprite or a frame outside 0..m_frameCount-1 leaves things as they are, so callers can
// pass computed frames and sprites that failed to load.
void ShowFrame(CSprItem* sprite, int frame) {
  if (sprite && frame >= 0 && frame < sprite->m_frameCount) sprite->m_curFrame = frame;
}

// Checking the kind first is what makes the cast valid; a null cell, an empty cell or another sort
// of item gives null.
CSprItem* SpriteOf(CLayoutCell* cell) {
  CItem* item = cell ? cell->GetItem() : nullptr;
  return item && item->GetKind() == kItemSprite ? static_cast<CSprItem*>(item) : nullptr;
}

// A sprite that cannot be created comes back as null and the screen is still built, so later uses
// must test the pointer.
std::unique_ptr<CSprItem> LoadSprite(const std::string& name, const char* file) {
  auto sprite = std::make_unique<CSprItem>();
  if (!sprite->Create(name.c_str(), file, -1, 0.0f, 0.0f, 1024, 768, false, false)) return nullptr;
  return sprite;
}

std::unique_ptr<CSprItem> CopyOf(const std::unique_ptr<CSprItem>& original) {
  return std::unique_ptr<CSprItem>(original ? original->Duplicate("", 0.0f, 0.0f) : nullptr);
}

int ProgressGlobal() {
  float value = 0.0f;
  CScriptFunction::GetGlobalFloat(kProgress, value);
  return static_cast<int>(value);
}

}  // namespace

// Undecided isotopes fall through to the normal picture. The pointer is borrowed: the isotope
// record keeps ownership, and it is null when the copy could not be made.
CSprItem* CBalanceIsotope::Shown() const {
  return state == kFound ? found.get() : state == kCleared ? cleared.get() : normal.get();
}

// All three pictures take the frame, so a later change of state swaps the picture without losing
// the dimmed or hovered look. The Vorngen:: prefix is needed because this method's name hides the
// free function.
void CBalanceIsotope::ShowFrame(int frame) {
  for (CSprItem* sprite : {normal.get(), found.get(), cleared.get()})
    Vorngen::ShowFrame(sprite, frame);
}

const ScreenModuleSpec CBalanceModule::kSpec = [] {
  ScreenModuleSpec spec{"Balance", "scp\\Puzzles\\Balance.scp",
                        "scp\\Puzzles\\BalanceInterface.scp"};
  spec.designWidth = 1024;
  spec.designHeight = 768;
  spec.currentFirst = true;
  return spec;
}();

CBalanceInterface::CBalanceInterface(int width, int height)
    : CScreenInterface(width, height, kBalanceInterfaceSpec) {}

// The qualified call names this class's own Release, since virtual dispatch no longer reaches a
// derived class during destruction. After an explicit Release, m_built is false and the cells are
// not touched again.
CBalanceInterface::~CBalanceInterface() { CBalanceInterface::Release(); }

// ---- creation ----

bool CBalanceInterface::BuildScreen() {
  CCore* core = CCore::GetInstance();
  // A missing background is dropped and does not stop the build.
  m_background = std::make_unique<CJpegItem>();
  if (m_background->Create("JPGBackground", "jpg\\SL_balance.jpg", &core->GetWindow(), 0.0f, 0.0f))
    m_background->SetVisible(true);
  else
    m_background.reset();

  // Makes one active, visible cell under the root and returns it for the member pointers. A sprite
  // passed in is handed over to the cell; the pans and slots pass null, as their pictures are
  // owned elsewhere.
  auto addCell = [&](const std::string& name, float x, float y, float w, float h,
                     std::unique_ptr<CSprItem> sprite, bool placed) {
    // For example COUNTER(1), at pixel x = 135 + 72 = 207, gets 207 / 1024, about 0.202.
    auto* cell = new CLayoutCell(name.c_str(), x / kW, y / kH, w / kW, h / kH, 0, -1, true, false);
    if (sprite) cell->SetItem(sprite.release());
    cell->m_placement = 16;
    cell->m_autoPlace = placed;
    cell->SetVisible(true);
    cell->SetActive(true);
    m_rootCell->AddCell(cell);
    return cell;
  };
  for (int i = 0; i < 2; ++i)
    m_counterCells[i] = addCell(
        "COUNTER(" + std::to_string(i) + ")", 135.0f + 72 * i, 104, 56, 50,
        LoadSprite("SPR_COUNTER(" + std::to_string(i) + ")", "Spr\\SL_points_barre.SPR"), true);
  m_cancel =
      addCell("CANCEL", 880, 25, 56, 56, LoadSprite("SPR_CANCEL(2)", "Spr\\SL_annuler.SPR"), false);
  m_screen = addCell("SCREEN", 426, 222, 140, 140, LoadSprite("SPR_SCREEN(2)", "Spr\\SL_ecran.SPR"),
                     false);
  m_button =
      addCell("BUTTON", 466, 443, 96, 52, LoadSprite("SPR_BUTTON(2)", "Spr\\SL_bouton.SPR"), false);
  // The pans are bare areas for mouse events; Draw paints their contents from m_leftPictures and
  // m_rightPictures.
  m_leftCell = addCell("LEFT", 170, 250, 210, 90, nullptr, false);
  m_rightCell = addCell("RIGHT", 632, 250, 191, 90, nullptr, false);
  // Slots lie 83 pixels apart and are 66 wide, so slot 2 starts at 125 + 166 = 291. They stay
  // empty here because ShowCounterAndSlots fills them in while the screen is active.
  for (int j = 0; j < kIsotopes; ++j)
    m_slotCells[j] = addCell(std::to_string(j), 125.0f + 83 * j, 20, 66, 66, nullptr, true);

  static constexpr const char* kTemplates[5][2] = {
      {"SPR_ISOTOPE", "Spr\\L_Isotopeleger_N.spr"},
      {"SPR_ISOTOPE", "Spr\\L_Isotopeleger_V.spr"},
      {"SPR_ISOTOPE", "Spr\\L_Isotopeleger_X.spr"},
      {"SPR_DISABLED_CELL", "Spr\\SL_Cases_grisees.SPR"},
      {"SPR_SELECTED_CELL", "Spr\\SL_Cases_illum.SPR"}};
  // Templates 0 to 2 are copied for each isotope by Reset, in the order normal, found, cleared.
  // Template 0 is also the picture drawn under the cursor while carrying.
  for (int i = 0; i < 5; ++i) m_templates[i] = LoadSprite(kTemplates[i][0], kTemplates[i][1]);
  for (int i = 0; i < 4; ++i) {
    // Files are numbered backwards: index 0 loads picture 04 and index 3 loads 01. Draw shows the
    // first n entries, so a pan with two isotopes shows 04 and 03.
    const std::string number = std::to_string(4 - i);
    const std::string left = "Spr\\SL_isotope_0" + number + "_D_.SPR";
    const std::string right = "Spr\\SL_isotope_0" + number + "_G_.SPR";
    m_leftPictures[i] = LoadSprite(left, left.c_str());
    m_rightPictures[i] = LoadSprite(right, right.c_str());
  }
  // Must follow the loading above: it copies the templates and sets frames on the counter cells'
  // sprites.
  Reset();
  m_built = true;
  m_active = true;
  if (m_hud) {
    // The first visit gets the long-term mark 1 and its own voice line; later visits, whether at 1
    // or 2, get the other line and keep their mark.
    if (ProgressGlobal() == 0) {
      m_hud->RaiseVoixOffEvent(kSpeaker, 3060);
      CScriptFunction::SetGlobalFloat(kProgress, 1.0f);
    } else {
      m_hud->RaiseVoixOffEvent(kSpeaker, 3061);
    }
  }
  // Weigh switches this highlight off from the third weighing on, when the bonus raised in
  // HandleSolved can no longer be earned.
  Hud("HighlightQI", "1");
  return true;
}

// Starts a new round with a newly drawn light isotope. m_weighed is left alone, so leaving after a
// reset still asks for confirmation if a weighing took place before it.
void CBalanceInterface::Reset() {
  for (int j = 0; j < kIsotopes; ++j) {
    // The cell must let go of its picture before the copies below replace, and so delete, the
    // sprite it points to.
    if (m_slotCells[j]) m_slotCells[j]->SetItem(nullptr);
    CBalanceIsotope& isotope = m_isotopes[j];
    isotope.state = CBalanceIsotope::kUndecided;
    isotope.light = isotope.dimmed = isotope.hovered = false;
    // The home slot stays fixed for the round; PutBack and EmptyPan rely on it. m_slots, the pans
    // and m_carried hold plain pointers into m_isotopes.
    isotope.slot = j;
    isotope.normal = CopyOf(m_templates[0]);
    isotope.found = CopyOf(m_templates[1]);
    isotope.cleared = CopyOf(m_templates[2]);
    m_slots[j] = &isotope;
  }
  m_carried = nullptr;
  // The loop has cleared the flag everywhere, so exactly one isotope is light.
  m_isotopes[CCore::Random(kIsotopes)].light = true;
  m_left.clear();
  m_right.clear();
  m_weighings = 0;
  ShowFrame(GetCounterSprite(0), 0);
  ShowFrame(GetCounterSprite(1), 0);
}

// ---- access ----

CLayoutCell* CBalanceInterface::GetCell(const char* name) const {
  return m_rootCell ? m_rootCell->FindCell(name) : nullptr;
}

CSprItem* CBalanceInterface::GetScreenSprite() const { return SpriteOf(m_screen); }

CSprItem* CBalanceInterface::GetCounterSprite(int index) const {
  return SpriteOf(m_counterCells[index]);
}

// The test on cell matters because m_slotCells holds nulls before creation and after Release;
// without it a null cell would match slot 0.
int CBalanceInterface::SlotOf(CLayoutCell* cell) const {
  for (int j = 0; j < kIsotopes; ++j)
    if (cell && cell == m_slotCells[j]) return j;
  return -1;
}

const char* CBalanceInterface::Hud(const char* command, const char* arguments) {
  return m_hud ? m_hud->OnCommand(command, arguments) : nullptr;
}

// m_cursorHidden records that this screen hid the cursor, which lets Release and EndDialog bring
// it back.
void CBalanceInterface::SetCursorShown(bool shown) {
  CCore::GetInstance()->ShowCursor(shown);
  m_cursorHidden = !shown;
}

// ---- the isotopes ----

void CBalanceInterface::SetDimmed(bool dimmed) {
  // Reaches just the isotopes at home: one that is carried or lies on a pan has left a null in
  // m_slots. Frame 0 is plain, 1 dimmed and 2 hovered.
  for (CBalanceIsotope* isotope : m_slots) {
    if (!isotope) continue;
    isotope->dimmed = dimmed;
    if (!dimmed) isotope->hovered = false;
    isotope->ShowFrame(dimmed ? 1 : 0);
  }
}

void CBalanceInterface::PutBack(CLayoutCell* under) {
  if (!m_carried) return;
  // The isotope returns to its slot before SetDimmed runs, so it is restored along with the
  // others.
  m_slots[m_carried->slot] = m_carried;
  m_carried = nullptr;
  SetDimmed(false);
  // The pointer may already rest on an occupied slot, so that isotope is shown hovered at once. A
  // null cell, or one that is no slot, highlights nothing.
  const int slot = SlotOf(under);
  if (slot >= 0 && m_slots[slot]) {
    m_slots[slot]->hovered = true;
    m_slots[slot]->ShowFrame(2);
  }
}

void CBalanceInterface::EmptyPan(Pan& pan) {
  // Isotopes go to their own home slots, wherever they lay in the pan; one from slot 5 returns to
  // slot 5.
  for (auto it = pan.rbegin(); it != pan.rend(); ++it) m_slots[(*it)->slot] = *it;
  pan.clear();
  // The text stays once the puzzle is solved or the give-up count is reached.
  if (m_solved == 0 && m_weighings != kGiveUpWeighings) Hud("ClearText", "");
}

void CBalanceInterface::EmptyPans() {
  EmptyPan(m_left);
  EmptyPan(m_right);
}

// Moves isotopes between slots, hand and pans. The first matching branch wins, so order matters:
// the buttons respond with an empty hand only, and a release over one while carrying falls through
// to the drop branch, which sends the isotope home.
void CBalanceInterface::IsotopeLogic(CLayoutCell* cell, int code) {
  const bool control = cell == m_cancel || cell == m_button;
  const bool pan = cell == m_leftCell || cell == m_rightCell;
  // For a cell that is not a pan this still refers to the right pan, so it may be used only after
  // testing pan.
  Pan& panList = cell == m_leftCell ? m_left : m_right;
  const int slot = SlotOf(cell);
  if (control && !m_carried) {
    CSprItem* sprite = SpriteOf(cell);
    if (code == kItemEventClic) {
      ShowFrame(sprite, 1);
      if (cell == m_cancel) {
        if (m_hud) m_hud->RaiseSoundEvent("P_ButtonClick", 0);
        Reset();
      } else {
        if (m_hud) m_hud->RaiseSoundEvent("N_SL_BoutonBalance", 0);
        Weigh();
      }
    } else {
      ShowFrame(sprite, 0);
    }
  } else if (code == kItemEventClic && slot >= 0) {
    // An isotope still carried (its release fell outside every cell) goes home first.
    if (m_carried) PutBack(nullptr);
    if (CBalanceIsotope* isotope = m_slots[slot]) {
      m_carried = isotope;
      isotope->hovered = false;
      if (!isotope->dimmed) isotope->ShowFrame(0);
      // The slot is emptied before SetDimmed so that the carried isotope is not dimmed with the
      // rest.
      m_slots[slot] = nullptr;
      SetDimmed(true);
    }
  } else if (code == kItemEventClic && pan && !m_carried && !panList.empty()) {
    // Clicking a loaded pan with an empty hand sends its whole contents home.
    EmptyPan(panList);
  } else if (code == kItemEventRelease && m_carried) {
    // A full pan refuses the drop with a sound, and the isotope goes home as it does after a drop
    // elsewhere.
    if (pan && panList.size() < static_cast<size_t>(kPanCapacity)) {
      panList.push_back(m_carried);
      m_carried = nullptr;
      SetDimmed(false);
    } else {
      if (pan && m_hud) m_hud->RaiseSoundEvent("P_Echec", 0);
      PutBack(cell);
      if (!pan) Hud("ClearText", "");
    }
  } else if (code == kItemEventEnter && !m_carried && slot >= 0 && m_slots[slot]) {
    CBalanceIsotope* isotope = m_slots[slot];
    // A cleared isotope has its own hint; undecided and found ones share the other.
    Hud("DisplayText",
        isotope->state == CBalanceIsotope::kCleared ? "3066 255 255 255 0" : "3067 255 255 255 0");
    isotope->hovered = true;
    if (!isotope->dimmed) isotope->ShowFrame(2);
  } else if (code == kItemEventEnter && pan) {
    (cell == m_leftCell ? m_leftHovered : m_rightHovered) = true;
  } else if (code == kItemEventLeave && slot >= 0 && m_slots[slot]) {
    m_slots[slot]->hovered = false;
    if (!m_slots[slot]->dimmed) m_slots[slot]->ShowFrame(0);
  } else if (code == kItemEventLeave && pan) {
    (cell == m_leftCell ? m_leftHovered : m_rightHovered) = false;
  }
  // Runs after whichever branch was taken, so the carrying hint, or failing that the hint for a
  // loaded pan under the pointer, replaces text shown above.
  if (m_carried)
    Hud("DisplayText", "3067 255 255 255 0");
  else if ((m_rightHovered && !m_right.empty()) || (m_leftHovered && !m_left.empty()))
    Hud("DisplayText", "3065 255 255 255 0");
}

// Compares the pans, marks what the result proves, and starts the timed display that ReturnPans
// ends. Only equal numbers of isotopes teach anything. It is reached with an empty hand, so each
// isotope is either on a pan or in its slot.
void CBalanceInterface::Weigh() {
  // From now on BackToGame asks before closing.
  m_weighed = true;
  CSprItem* screen = GetScreenSprite();
  if (m_left.size() == m_right.size()) {
    auto weight = [](const Pan& pan) {
      float sum = 0.0f;
      // Ordinary isotopes weigh exactly 1, and small whole sums are exact in float, so == is
      // reliable here. Two against two gives 2.0 on both sides, or 2.0 against about 1.9999 when
      // the light one is present.
      for (const CBalanceIsotope* isotope : pan) sum += isotope->light ? 1.0f - 0.0001f : 1.0f;
      return sum;
    };
    const float left = weight(m_left), right = weight(m_right);
    auto clear = [](Pan& pan) {
      for (CBalanceIsotope* isotope : pan) isotope->state = CBalanceIsotope::kCleared;
    };
    auto clearSlots = [this] {
      for (CBalanceIsotope* isotope : m_slots)
        if (isotope) isotope->state = CBalanceIsotope::kCleared;
    };
    // The light isotope must be on the lighter pan, so the heavier pan and everything left in the
    // slots are cleared. With three against three, the lighter three stay as they were; with one
    // against one, the lighter is found at once. The heavier pan is returned first.
    auto heavier = [&](Pan& heavy, Pan& light, int frame) {
      ShowFrame(screen, frame);
      if (light.size() == 1) {
        light.front()->state = CBalanceIsotope::kFound;
        m_solved = 1;
      }
      clear(heavy);
      clearSlots();
      m_returnFirst = &heavy;
      m_returnSecond = &light;
    };
    if (left == right) {
      // Equal weight means the light isotope is on neither pan, so both are cleared and the slots
      // keep their states.
      clear(m_left);
      clear(m_right);
      ShowFrame(screen, 3);
      m_returnFirst = &m_left;
      m_returnSecond = &m_right;
    } else if (left > right) {
      heavier(m_left, m_right, 2);
    } else {
      heavier(m_right, m_left, 1);
    }
  } else {
    // One whole isotope outweighs the 0.0001 difference, so the fuller pan goes down whatever it
    // holds. Nothing is deduced and no pan is queued for return: the isotopes stay where they are.
    ShowFrame(screen, m_left.size() > m_right.size() ? 2 : 1);
  }
  ++m_weighings;
  // States add up over weighings, so the answer can also come by elimination: once all isotopes
  // but one are cleared, the remaining one is marked found without having been weighed alone.
  int found = -1, cleared = 0;
  for (int i = 0; i < kIsotopes; ++i) {
    if (m_isotopes[i].state == CBalanceIsotope::kFound) found = i;
    if (m_isotopes[i].state == CBalanceIsotope::kCleared) ++cleared;
  }
  if (found >= 0) {
    for (int i = 0; i < kIsotopes; ++i)
      if (i != found) m_isotopes[i].state = CBalanceIsotope::kCleared;
    m_solved = 1;
  } else if (cleared == kIsotopes - 1) {
    for (CBalanceIsotope& isotope : m_isotopes)
      if (isotope.state != CBalanceIsotope::kCleared) isotope.state = CBalanceIsotope::kFound;
    m_solved = 1;
  }
  if (m_weighings > 2) Hud("HighlightQI", "0");
  // Hidden while pans wait to be returned; ReturnPans shows it again, unless a voice is then
  // playing.
  if (m_returnFirst && m_returnSecond) SetCursorShown(false);
  m_resultShown = true;
  // m_now is the time of the last active frame, the same clock ReturnPans compares against.
  m_weighTime = m_now;
}

// ---- frames ----

void CBalanceInterface::ShowCounterAndSlots() {
  // The counter works in base 20: 23 weighings show frame 1 on the first cell and frame 3 on the
  // second.
  ShowFrame(GetCounterSprite(0), m_weighings / 20);
  ShowFrame(GetCounterSprite(1), m_weighings % 20);
  for (int j = 0; j < kIsotopes; ++j) {
    if (!m_slotCells[j]) continue;
    // Assigned anew on each active frame, so moves and changes of state appear without further
    // calls. The cell borrows the picture from the isotope record.
    m_slotCells[j]->SetItem(m_slots[j] ? m_slots[j]->Shown() : nullptr);
    m_slotCells[j]->m_placement = 16;
  }
}

void CBalanceInterface::ReturnPans() {
  // Works in steps, each more than kResultMs after the last: first pan, second pan, then the
  // display is reset. After a weighing with unequal numbers both pointers are null, so the first
  // step already resets it.
  if (!m_resultShown || m_now - m_weighTime <= kResultMs) return;
  for (Pan** pan : {&m_returnFirst, &m_returnSecond}) {
    if (!*pan) continue;
    // Restarting the clock gives the next step its own full wait.
    m_weighTime = m_now;
    EmptyPan(**pan);
    *pan = nullptr;
    return;
  }
  ShowFrame(SpriteOf(m_button), 0);
  ShowFrame(GetScreenSprite(), 0);
  m_resultShown = false;
  m_weighTime = 0;
  // A voice still playing keeps the cursor hidden; EndDialog deals with it afterwards.
  if (m_voiceId == -1) SetCursorShown(true);
  m_cursor = kNormalCursor;
}

void CBalanceInterface::HandleSolved() {
  // m_solved goes from 0 to 1 in Weigh and to 2 here, so UpdateScreen calls this once per
  // solution, while EndDialog still sees a nonzero value and reports the end.
  m_solved = 2;
  const int progress = ProgressGlobal();
  if (m_weighings == 0) return;
  // Solving in one or two weighings for the first time raises the bonus and stores mark 2; one
  // weighing has its own voice line.
  if (progress != 2 && m_weighings <= 2) {
    if (m_hud) {
      m_hud->RaiseVoixOffEvent(kSpeaker, m_weighings == 1 ? 3836 : 3069);
      m_hud->RaiseChangeQIEvent("PuzzleBalance");
    }
    CScriptFunction::SetGlobalFloat(kProgress, 2.0f);
  } else if (progress != 2) {
    if (m_hud) m_hud->RaiseVoixOffEvent(kSpeaker, 3070);
  } else {
    // With mark 2 already stored no voice is raised whose end could close the puzzle, so
    // UpdateScreen reports the end after kEndWaitMs.
    m_endWaiting = true;
    m_endTime = m_now;
  }
  SetCursorShown(false);
}

void CBalanceInterface::UpdateScreen(int ms) {
  ChangeCursor(m_cursor);
  if (m_hud) m_hud->UpdateQICounter();
  if (m_active) {
    ShowCounterAndSlots();
    // Must be set before ReturnPans and HandleSolved, which both measure from it.
    m_now = ms;
    ReturnPans();
    if (m_solved == 1) {
      HandleSolved();
    } else if (m_weighings == kGiveUpWeighings && m_voiceId == -1) {
      // Reached only if the last permitted weighing did not solve the puzzle. When the voice ends,
      // EndDialog sees the same count and starts a new round.
      if (m_hud) m_hud->RaiseVoixOffEvent(kSpeaker, 3068);
      SetCursorShown(false);
    }
  }
  if (m_endWaiting && ms - m_endTime > kEndWaitMs) {
    // Cleared before reporting, so the end is reported once for this wait.
    m_endWaiting = false;
    m_endTime = 0;
    ReportEnd();
    SetCursorShown(true);
  }
}

void CBalanceInterface::ReportEnd() { EndPuzzle("Balance"); }

// ---- events and commands ----

const char* CBalanceInterface::OnScreenCommand(const char* command, const char* /*arguments*/) {
  if (command && std::strcmp(command, "StopBalancePuzzle") == 0)
    CCore::GetInstance()->CloseModule();
  return nullptr;  // every command also goes to the HUD
}

void CBalanceInterface::OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) {
  const bool control = cell == m_cancel || cell == m_button;
  switch (code) {
    case kItemEventEnter:
      if (!m_active) return;
      IsotopeLogic(cell, code);
      if (control) m_cursor = kButtonCursor;
      // Hints for the controls would cover the carrying hint, so they are left out while an
      // isotope is in hand, and also once the puzzle is solved.
      if (!m_carried && m_solved == 0) {
        const char* text = nullptr;
        if (cell == m_cancel)
          text = "2720 255 255 255 0";
        else if (cell == m_counterCells[0] || cell == m_counterCells[1])
          text = "3062 255 255 255 0";
        else if (cell == m_screen)
          text = "3063 255 255 255 0";
        else if (cell == m_button)
          text = "3064 255 255 255 0";
        if (text) Hud("DisplayText", text);
      }
      break;
    case kItemEventLeave:
      if (!m_active) return;
      IsotopeLogic(cell, code);
      if (control) m_cursor = kNormalCursor;
      if (m_solved == 0) Hud("ClearText", "");
      break;
    case kItemEventClic:
    case kItemEventRelease:
      if (argument == 1 && m_active) IsotopeLogic(cell, code);
      break;
    default:
      break;
  }
}

void CBalanceInterface::OnItemEvent(CLayoutCell* cell, int code, intptr_t argument) {
  // A release on this cell is handled here instead of in the base class. While carrying it counts
  // as a drop outside the pans, so the isotope goes home and the screen stays open.
  const bool back = cell && cell->m_name == "BackToGame";
  if (back && code == kItemEventRelease && argument == 1) {
    if (m_carried) {
      if (m_active) IsotopeLogic(cell, code);
    } else if (m_weighed) {
      if (CGameCore* game = CGameCore::Get()) game->OpenMsgBox(674, 675, -1, 676);
    } else {
      CCore::GetInstance()->CloseModule();
    }
    return;
  }
  CScreenInterface::OnItemEvent(cell, code, argument);
}

// ---- drawing and resources ----

void CBalanceInterface::Draw() {
  CScreenInterface::Draw();
  if (!m_active) return;
  // Pictures depend on how many isotopes a pan holds, not on which ones, and both bounds are
  // checked.
  for (size_t i = 0; i < m_left.size() && i < m_leftPictures.size(); ++i)
    if (m_leftPictures[i]) m_leftPictures[i]->Draw();
  for (size_t i = 0; i < m_right.size() && i < m_rightPictures.size(); ++i)
    if (m_rightPictures[i]) m_rightPictures[i]->Draw();
  if (m_carried && m_templates[0]) {
    CCore* core = CCore::GetInstance();
    // The template sits in no cell, so it can be moved freely. The carried isotope therefore looks
    // undecided whatever its state.
    m_templates[0]->SetPosition(core->GetCursorX(), core->GetCursorY());
    m_templates[0]->Draw();
  }
}

// Visits the loaded templates and pan pictures, which belong to this screen and not to a cell, and
// skips those that failed to load.
template <typename Op>
static void ForEachLoose(std::array<std::unique_ptr<CSprItem>, 5>& templates,
                         std::array<std::unique_ptr<CSprItem>, 4>& left,
                         std::array<std::unique_ptr<CSprItem>, 4>& right, Op op) {
  for (auto& sprite : templates)
    if (sprite) op(*sprite);
  for (auto* pictures : {&left, &right})
    for (auto& sprite : *pictures)
      if (sprite) op(*sprite);
}

void CBalanceInterface::ReleaseResources() {
  CScreenInterface::ReleaseResources();
  ForEachLoose(m_templates, m_leftPictures, m_rightPictures,
               [](CSprItem& sprite) { sprite.ReleaseSurfaces(); });
}

void CBalanceInterface::Refresh() {
  CScreenInterface::Refresh();
  ForEachLoose(m_templates, m_leftPictures, m_rightPictures,
               [](CSprItem& sprite) { sprite.Refresh(); });
}

void CBalanceInterface::DeleteLooseSprites() {
  for (auto& sprite : m_templates) sprite.reset();
  for (auto* pictures : {&m_leftPictures, &m_rightPictures})
    for (auto& sprite : *pictures) sprite.reset();
}

void CBalanceInterface::Release() {
  if (m_built) {
    // The records keep their sprites: the slot cells must not delete them.
    for (CLayoutCell*& cell : m_slotCells)
      if (cell) cell->SetItem(nullptr);
    DeleteLooseSprites();
    m_built = false;
    m_active = false;
    // A cursor this screen hid comes back even when the screen closes during its wait.
    if (m_cursorHidden) SetCursorShown(true);
    // The cell pointers are forgotten before the base class releases the screen; SlotOf and
    // SpriteOf treat null as no cell.
    m_slotCells.fill(nullptr);
    m_counterCells.fill(nullptr);
    m_cancel = m_screen = m_button = m_leftCell = m_rightCell = nullptr;
  }
  CScreenInterface::Release();
  m_background.reset();
}

// ---- dialogues ----

bool CBalanceInterface::PlayDialog(const char* name, int mode, int replyId, const CColor* color,
                                   CSoundManagerEx* soundManager) {
  // Any value but -1 means a voice is playing; UpdateScreen and ReturnPans test for it.
  m_voiceId = replyId;
  return CScreenInterface::PlayDialog(name, mode, replyId, color, soundManager);
}

void CBalanceInterface::EndDialog() {
  CScreenInterface::EndDialog();
  m_voiceId = -1;
  // A voice that ends before any solution, such as the introduction, finds 0 here and does not end
  // the puzzle.
  if (m_solved != 0) {
    ReportEnd();
    m_solved = 0;
    SetCursorShown(true);
  }
  // Reset puts the count back to 0, so the new round starts once.
  if (m_weighings == kGiveUpWeighings) {
    Reset();
    SetCursorShown(true);
  }
  // With no result on show and no end to wait for, nothing keeps the cursor hidden.
  if (m_cursorHidden && !m_resultShown && !m_endWaiting) SetCursorShown(true);
}

}  // namespace Vorngen
