// The lever door: the levers' pulls against the sequence, their animation and the bar's motion
// timed with the system clock, and the screen's end once the bar settles on the last step.
#include "game/screens/PorteNezScreen.h"

#include "engine/Core.h"
#include "host/Clock.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace Vorngen {

namespace {

// Runs a lock puzzle worked by two levers. A click reaches Pull through OnScreenEvent; Pull
// compares the lever with the letter the sequence expects, moves m_step and gives the bar a target
// and a direction. UpdateScreen then advances the lever's sprite and the bar one frame at a time,
// and ends the puzzle when the bar stops with m_step at kSteps. The cursor number and both step
// times are file-level variables, so they outlive the interface object until ResetSharedState
// clears them.
constexpr uint32_t kNever = 0xFFFFFFFFu;
constexpr float kLeverStepMs = 66.666664f;
constexpr uint32_t kBarStepMs = 66;
constexpr int kCursorOver = 12;
constexpr int kCursorDefault = 8;

// Kept between openings of the screen.
int g_cursorNumber = kCursorDefault;
// kNever marks a step time not yet set. Update replaces it with the current time before
// UpdateScreen subtracts it, so the first difference starts from 0.
uint32_t g_lastLeverStep = kNever;
uint32_t g_lastBarStep = kNever;

const ScreenInterfaceSpec kPorteNezInterfaceSpec = [] {
  ScreenInterfaceSpec spec = ScreenInterfaceSpec::WithTheHud();
  spec.drawsHudInfo = true;
  return spec;
}();

struct CellRow {
  const char* cell;
  const char* item;
  const char* file;
  int x, y, w, h;
};

// Positions and sizes are in pixels of a 1024 x 768 picture. BuildScreen pairs these rows by index
// with its slots array, so the two must keep the same order and length.
constexpr CellRow kCells[] = {
    {"Levier0", "SPR_LEVIER(0)", "spr\\E_manetteg01w33.SPR", 455, 258, 92, 123},
    {"Levier1", "SPR_LEVIER(1)", "spr\\E_manetted01w33.SPR", 552, 258, 92, 123},
    {"Barre", "SPR_BARRE", "spr\\E_Barre_puzzlew33.SPR", 372, 182, 330, 32},
};

}  // namespace

const ScreenModuleSpec CPorteNezModule::kSpec = [] {
  ScreenModuleSpec spec{"PorteNez", "scp\\Puzzles\\PorteNez.scp",
                        "scp\\Puzzles\\PorteNezInterface.scp", 1024, 768};
  spec.currentFirst = true;
  return spec;
}();

int CPorteNezInterface::GetCursorNumber() { return g_cursorNumber; }

void CPorteNezInterface::ResetSharedState() {
  g_cursorNumber = kCursorDefault;
  g_lastLeverStep = g_lastBarStep = kNever;
}

CPorteNezInterface::CPorteNezInterface(int width, int height)
    : CScreenInterface(width, height, kPorteNezInterfaceSpec) {}

CPorteNezInterface::~CPorteNezInterface() { CPorteNezInterface::Release(); }

bool CPorteNezInterface::BuildScreen() {
  CCore* core = CCore::GetInstance();
  auto background = std::make_unique<CJpegItem>();
  if (background->Create("JPGBackground", "jpg\\E_Puzzle_nez_w33.jpg", &core->GetWindow(), 0.0f,
                         0.0f)) {
    background->SetVisible(true);
    m_background = std::move(background);
  }
  CLayoutCell** slots[] = {&m_levers[0], &m_levers[1], &m_bar};
  for (size_t i = 0; i < std::size(kCells); ++i) {
    const CellRow& row = kCells[i];
    // Pixels become fractions of the design size: the left lever's 455 gives 455 / 1024, about
    // 0.444.
    auto* cell = new CLayoutCell(row.cell, row.x / 1024.0f, row.y / 768.0f, row.w / 1024.0f,
                                 row.h / 768.0f, 0, -1, true, false);
    auto sprite = std::make_unique<CSprItem>();
    // When the sprite cannot be made its cell is still added, without an item. SpriteOf then gives
    // null, which UpdateScreen handles for the levers and the bar.
    if (sprite->Create(row.item, row.file, -1, 0.0f, 0.0f, 1024, 768, true, false)) {
      sprite->SetAnimated(false);
      cell->SetItem(sprite.release());
    }
    m_rootCell->AddCell(cell);
    *slots[i] = cell;
  }
  return true;
}

CSprItem* CPorteNezInterface::SpriteOf(CLayoutCell* cell) {
  CItem* item = cell ? cell->GetItem() : nullptr;
  // The kind is tested first because static_cast does no check of its own.
  return item && item->GetKind() == kItemSprite ? static_cast<CSprItem*>(item) : nullptr;
}

void CPorteNezInterface::OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) {
  // Before the cells are built m_levers[0] is null and a null cell would match it as lever 0,
  // hence the test of cell on the next line.
  const int lever = cell == m_levers[0] ? 0 : cell == m_levers[1] ? 1 : -1;
  if (lever < 0 || !cell) return;
  if (code == kItemEventEnter) g_cursorNumber = kCursorOver;
  if (code == kItemEventLeave) g_cursorNumber = kCursorDefault;
  if (code == kItemEventClic && argument == 1) Pull(lever);
}

void CPorteNezInterface::Pull(int lever) {
  m_animatedLever = lever;
  ShowCursor(false);
  m_cursorHidden = true;
  // With all seven steps done no letter is wanted, so a further pull counts as wrong and takes one
  // step back.
  const char wanted = m_step < kSteps ? kSequence[m_step] : '\0';
  const char pulled = lever == 0 ? 'G' : 'D';
  const char* sound = "P_Serrure_Marche";
  if (wanted == pulled) {
    ++m_step;
    // The target comes from the step count, not from where the bar is now, so pulls made during a
    // slide stay consistent. The third right pull sets m_step to 3 and the target to 15; a wrong
    // one after it gives 2 and 10, with direction -1.
    m_barTarget = BarFrame(m_step);
    m_barDirection = 1;
  } else if (m_step > 0) {
    --m_step;
    m_barTarget = BarFrame(m_step);
    m_barDirection = -1;
  } else {
    sound = "P_Serrure_MarchePas";  // a wrong first pull: the bar stays
  }
  if (m_hud) m_hud->RaiseSoundEvent(sound, 0);
}

bool CPorteNezInterface::Update(int /*ms*/) {
  const uint32_t now = host::TimeGetTime();
  if (g_lastLeverStep == kNever) g_lastLeverStep = now;
  if (g_lastBarStep == kNever) g_lastBarStep = now;
  // The base passes this value on to UpdateScreen, which therefore receives a clock reading and
  // not a frame's length. The cast to int and back keeps the 32 bits.
  return CScreenInterface::Update(static_cast<int>(now));
}

void CPorteNezInterface::UpdateScreen(int ms) {
  const uint32_t now = static_cast<uint32_t>(ms);
  // The clock counts whole milliseconds, so a step needs at least 67 of them. The unsigned
  // difference stays right when the clock wraps around to 0.
  if (m_animatedLever >= 0 && static_cast<float>(now - g_lastLeverStep) > kLeverStepMs) {
    if (CSprItem* sprite = SpriteOf(m_levers[m_animatedLever])) {
      const int next = sprite->m_curFrame + 1;
      // Past its last frame the lever returns to frame 0, its rest position, and the animation
      // stops, which gives the cursor back below. A lever without a sprite stops at once for the
      // same reason.
      if (next >= sprite->m_frameCount) {
        sprite->m_curFrame = 0;
        m_animatedLever = -1;
      } else {
        sprite->m_curFrame = next;
      }
    } else {
      m_animatedLever = -1;
    }
    if (m_animatedLever < 0) {
      ShowCursor(true);
      m_cursorHidden = false;
    }
    g_lastLeverStep = now;
  }
  // Only -1 means no motion: a wrong pull back to the first step brings the bar down to 0.
  if (m_barTarget != -1 && now - g_lastBarStep > kBarStepMs) {
    CSprItem* bar = SpriteOf(m_bar);
    int frame = m_barFrame + m_barDirection;
    // The motion ends on the step that would pass the target, not on the one that reaches it. From
    // 0 to 5 the bar shows 1 to 5, then 6 is cut back to 5 and the target cleared, so the end
    // comes one step after the bar arrives.
    if ((m_barDirection > 0 && frame > m_barTarget) ||
        (m_barDirection < 0 && frame < m_barTarget)) {
      frame = m_barTarget;
      m_barTarget = -1;
    }
    // m_barFrame advances even without a bar sprite or with too few frames in it, so the puzzle
    // can still be finished.
    m_barFrame = frame;
    if (bar && frame >= 0 && frame < bar->m_frameCount) bar->m_curFrame = frame;
    g_lastBarStep = now;
    // m_step is looked at when the bar settles: a wrong pull during the last slide prevents the
    // end. m_ended lets EndPuzzle run once.
    if (m_barTarget == -1 && m_step == kSteps && !m_ended) {
      m_ended = true;
      EndPuzzle("PorteNez");
    }
  }
  CCore::GetInstance()->SetCursor(g_cursorNumber);
}

// Runs from the destructor as well as from outside; the flag and the pointer tests make a second
// call harmless for this class's own parts.
void CPorteNezInterface::Release() {
  // A screen closed while a lever still animates gives the cursor back.
  if (m_cursorHidden) {
    ShowCursor(true);
    m_cursorHidden = false;
  }
  if (m_background) {
    m_background->Release();
    m_background.reset();
  }
  m_levers[0] = m_levers[1] = m_bar = nullptr;  // the cells go with the root cell
  CScreenInterface::Release();
}

}  // namespace Vorngen
