// The HUD's command handler: the commands scripts and screens send to the in-game interface for
// its texts, info line, counters, gauges, ideograms, objectives and inventory queries.
#include <string>
#include <string_view>

#include "core/files/StringManager.h"
#include "engine/Core.h"
#include "game/CommandArgs.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "game/hud/HudCells.h"
#include "game/inventory/CombiManager.h"
#include "game/inventory/Inventory.h"
#include "game/stores/IdeogramBook.h"
#include "host/CodePage.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "ui/SprItem.h"

namespace Vorngen {

namespace {

// Turns a command name and its argument string into a call on the in-game interface and hands back
// a short text answer. OnCommand looks the name up in kRows, then in the dialogue rows, and runs
// the handler of the matching row. That handler reads its arguments with CArgReader, passes them
// to CMainInterface, the ideogram book or the inventory, and answers with a string constant or
// null. Handlers that write the info line join texts of the string table through Text() and pass
// them to ShowInfo(). The templates Flag, Decimal, Objective and InventoryFlagIsOne make the
// handlers that differ by one target alone.
constexpr const char* kYes = "1";
constexpr const char* kNo = "0";
constexpr uint32_t kWhite = 0x00FFFFFFu;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0x00FF0000u;
constexpr int kProgressCursor = 9;

// Texts of the string table that the commands put before their own.
constexpr int kTakenObjectText = 742;
constexpr int kUsedObjectText = 2160;
constexpr int kTakeInfoText = 2151;
constexpr int kUselessManipText = 2157;
constexpr int kUnknownIdeogramText = 2099;
constexpr int kIdeogramText = 3834;
constexpr int kNewIdeogramText = 3848;

using Row = HudCommandRow;

// Both results are string constants, so the pointer a handler returns stays valid after the
// handler has ended.
const char* YesNo(bool yes) { return yes ? kYes : kNo; }

// An id without a text gives an empty string. The null must be caught here, because building a
// std::string from a null pointer is undefined and the callers join the results with "+".
std::string Text(int id) {
  const char* text = CCore::GetInstance()->GetStringManager().GetString(id);
  return text ? text : "";
}

// A text id with its colour, "%d %d %d %d %d": id (-1), R, G, B (255 each), A (0); with a
// duration after the id when asked, "%d %d %d %d %d %d" (3 ms by default).
struct TextArgs {
  // With a duration, "12 3000 255 0 0 0" gives text 12 for 3000 ms in red. The caller must ask for
  // the form the command uses: read as timed, "12 255 0 0 0" would take 255 as the duration and
  // the following 0 as red.
  int id = -1, duration = 3, r = 255, g = 255, b = 255, a = 0;
  TextArgs(const char* args, bool timed) {
    CArgReader in(args);
    in.Int(id);
    if (timed) in.Int(duration);
    in.Ints(r, g, b, a);
  }
  CColor Color() const { return CColor(PackColor(r, g, b, a)); }
};

// A decimal part that must be given: false when it is not.
bool Number(const char* args, int& value) { return CArgReader(args).Int(value); }

// The "Taken" frame shows the taken object in take mode; the info line says so, with the
// text of the object's name.
void ShowTakenObject(CMainInterface& hud, int textId) {
  // The object may be null. The frame is still given it and made active, and the name then stays
  // empty, so the line is made from the prefix and whatever text the empty name leads to.
  CItem* object = hud.GetTakenObject();
  if (CHeldObjectFrame* taken = hud.GetTaken()) {
    taken->Show(object, false);
    taken->SetActive(true);
  }
  const std::string name = object ? object->GetName() : "";
  // The name shown takes two lookups: the object's name gives a text id, and that id gives the
  // text in the string table.
  const std::string text = Text(textId) + " " + Text(GetObjectNameTextId(name));
  // This has to be DisplayTakenInfoText and not ShowInfo: it marks the line as belonging to the
  // taken object, which UpdateTimedInfo uses to remove it once the frame is empty or inactive.
  hud.DisplayTakenInfoText(text.c_str(), CColor(kOpaqueWhite));
}

void ShowInfo(CMainInterface& hud, const std::string& text, uint32_t color) {
  hud.DisplayInfoText(text.c_str(), CColor(color));
}

// One call moves the sprite on by one frame and draws it at once. Nothing is answered, whether or
// not the sprite exists.
const char* UpdateProgressBar(CMainInterface&, const char*) {
  CItem* item = CCore::GetInstance()->FindItem("SprSablier");
  if (!item) return nullptr;
  // The frame wraps round: with 5 frames, frame 4 is followed by (4 + 1) % 5 = 0. The test on
  // m_frameCount keeps the remainder from dividing by zero.
  if (auto* sprite = dynamic_cast<CSprItem*>(item); sprite && sprite->m_frameCount > 0)
    sprite->m_curFrame = (sprite->m_curFrame + 1) % sprite->m_frameCount;
  item->Draw();
  return nullptr;
}

const char* CloseProgressBar(CMainInterface&, const char*) {
  CCore* core = CCore::GetInstance();
  // The current cursor is released before the new one is set; in the other order the release would
  // act on the cursor just chosen.
  core->ReleaseCursor();
  core->SetCursor(kProgressCursor);
  return nullptr;
}

const char* DisplayTimedMessage(CMainInterface& hud, const char* args) {
  const TextArgs t(args, true);
  // The temporary string made by Text() lives until the end of this statement, so its pointer is
  // good during the call but must not be kept after it.
  hud.DisplayTimedText(Text(t.id).c_str(), t.duration, t.Color());
  return kYes;
}

const char* DisplayInfo(CMainInterface& hud, const char* args) {
  const TextArgs t(args, false);
  // An id left at -1 is passed on as it is: DisplayInfoId hides the line for it.
  hud.DisplayInfoId(t.id, t.Color());
  return kYes;
}

const char* DisplayTimedInfo(CMainInterface& hud, const char* args) {
  const TextArgs t(args, true);
  hud.DisplayTimedInfoText(Text(t.id).c_str(), t.duration, t.Color());
  return kYes;
}

const char* DisplayTakeInfo(CMainInterface& hud, const char* args) {
  const TextArgs t(args, false);
  // ShowInfo takes the packed value and wraps it again, hence the ".value". The result reads as
  // the fixed prefix, a space, then the text whose id was given.
  ShowInfo(hud, Text(kTakeInfoText) + " " + Text(t.id), t.Color().value);
  return kYes;
}

const char* DisplayUselessManip(CMainInterface& hud, const char* args) {
  // The whole argument string is the object's name here; it is not split into words.
  ShowInfo(hud, Text(kUselessManipText) + " " + Text(GetObjectNameTextId(args)), kWhite);
  return kYes;
}

const char* ClearInfo(CMainInterface& hud, const char*) {
  // A line that belongs to the taken object is left alone. It goes away through UpdateTimedInfo
  // when the "Taken" frame no longer shows an object. The answer is "1" in both cases.
  if (!hud.IsTakenInfoShown()) hud.DisplayInfoText(nullptr, CColor(kWhite));
  return kYes;
}

const char* DisplayText(CMainInterface& hud, const char* args) {
  const TextArgs t(args, false);
  hud.DisplayTextId(t.id, t.Color(), 2);
  return kYes;
}

const char* AddItemToInventory(CMainInterface& hud, const char* args) {
  // Without a name nothing is added, yet the answer is still "1", so a script can't tell the two
  // cases apart.
  if (std::string name; CArgReader(args).Word(name)) hud.AddItemToInventory(name.c_str());
  return kYes;
}

const char* IsObjectOfClass(CMainInterface& hud, const char* args) {
  std::string className, object;
  CArgReader in(args);
  // The class comes first and the object second. A missing word or an absent combination manager
  // answers "0", the same as an object that is not of the class.
  if (!in.Word(className) || !in.Word(object) || !hud.GetCombiManager()) return kNo;
  return YesNo(hud.GetCombiManager()->IsObjectOfClass(className, object));
}

// Null while there is no game core, so the callers test the result before they use the book.
CIdeogramBook* Ideograms() {
  CGameCore* game = CGameCore::Get();
  return game ? &game->GetIdeogramBook() : nullptr;
}

const char* FillIdeogramBook(CMainInterface&, const char*) {
  if (CIdeogramBook* book = Ideograms()) book->ClearIdeogramBook();
  return kYes;
}

const char* AddKnownIdeogram(CMainInterface&, const char* args) {
  CIdeogramBook* book = Ideograms();
  // The index is read inside the condition, so nothing is learnt when the book is absent or the
  // number is missing.
  if (int index = 0; book && Number(args, index)) book->LearnIdeogram(index);
  return kYes;
}

const char* IsKnownIdeogram(CMainInterface&, const char* args) {
  CIdeogramBook* book = Ideograms();
  int index = 0;
  // The order of the tests matters: the index is looked up after Number() has filled it, and a
  // missing book or number answers "0".
  return YesNo(book && Number(args, index) && book->IsIdeogramKnown(index));
}

const char* DisplayIdeogram(CMainInterface& hud, const char* args) {
  int index = 0;
  if (!Number(args, index)) return kYes;
  // Index -1 is the request to hide the info line; it must be caught before the lookup, which
  // would otherwise lead to the "unknown" text.
  if (index == -1) {
    hud.DisplayInfoText(nullptr, CColor(kWhite));
    return kYes;
  }
  const int textId = CIdeogramBook::GetIdeogramTextId(index);
  const CIdeogramBook* book = Ideograms();
  // The ideogram's own text is shown when it has a text id and the book knows it. In the other
  // cases, no book included, the player gets the "unknown" text.
  if (textId == -1 || !book || !book->IsIdeogramKnown(index))
    ShowInfo(hud, Text(kUnknownIdeogramText), kWhite);
  else
    ShowInfo(hud, Text(kIdeogramText) + " " + Text(textId), kWhite);
  return kYes;
}

const char* DisplayNewIdeogram(CMainInterface& hud, const char* args) {
  int index = 0;
  if (!Number(args, index)) return kYes;
  if (index == -1) {
    hud.DisplayInfoText(nullptr, CColor(kWhite));
    return kYes;
  }
  const int textId = CIdeogramBook::GetIdeogramTextId(index);
  // The book is not asked here, unlike in DisplayIdeogram: the heading and the ideogram's text go
  // on two lines, in red, whether or not it was learnt. An index without a text leaves the present
  // line as it is.
  if (textId != -1) ShowInfo(hud, Text(kNewIdeogramText) + "\r\n" + Text(textId), kRed);
  return kYes;
}

const char* SetRetortPrice(CMainInterface& hud, const char* args) {
  // Both start at -1, so an absent id can be told from a given one and leaves the prices
  // untouched.
  int id = -1, price = -1;
  CArgReader(args).Ints(id, price);
  // A second price for the same retort replaces the first.
  if (id != -1) hud.RetortPrices()[id] = price;
  return nullptr;
}

// "1" when the inventory flag equals 1.
template <const char* kFlag>
const char* InventoryFlagIsOne(CMainInterface&, const char*) {
  // The comparison is exact: a flag of 2 answers "0", as does a flag of 0.
  return YesNo(GetInventoryFlag(kFlag) == 1);
}
// These are named arrays because a string literal can't be a template argument; an array with
// static storage can.
constexpr char kKlipsoFlag[] = "Combi130";
constexpr char kXulkadirFlag[] = "Combi116";
constexpr char kSodiumFlag[] = "ChlorureDeSodiumAlreadyOwned";

const char* SetJump(CMainInterface& hud, const char* args) {
  // A value that is not given stays at -1, which CMainInterface::SetJump takes as "keep the
  // present one".
  int low = -1, high = -1, period = -1;
  CArgReader(args).Ints(low, high, period);
  hud.SetJump(low, high, period);
  return nullptr;
}

const char* IsJumpOK(CMainInterface& hud, const char*) {
  // The sign is what counts: "-1" below the accepted band, "0" inside it and "1" above it. A
  // script must therefore not read "0" as a failure.
  const int ok = hud.IsJumpOK();
  return ok < 0 ? "-1" : ok > 0 ? "1" : "0";
}

// A command that gives a flag to one of the HUD's operations.
template <void (CMainInterface::*kShow)(bool)>
const char* Flag(CMainInterface& hud, const char* args) {
  (hud.*kShow)(FlagOn(args));
  return nullptr;
}

// A command that gives a decimal number, which must be there, to one of the HUD's operations.
template <void (CMainInterface::*kSet)(int)>
const char* Decimal(CMainInterface& hud, const char* args) {
  // Without a number the operation is not called, so the counter or gauge keeps its value instead
  // of falling to 0.
  if (int value = 0; Number(args, value)) (hud.*kSet)(value);
  return nullptr;
}

// The same for the inventory's objectives, answering "1".
template <void (*kSet)(int32_t)>
const char* Objective(CMainInterface&, const char* args) {
  // Plain functions are called here, not members of the HUD, which is why Decimal can't serve for
  // them.
  if (int value = 0; Number(args, value)) kSet(value);
  return kYes;
}

const char* IsVoiceSilent(CMainInterface& hud, const char*) {
  CSoundManagerEx* sounds = hud.GetDialogueSounds();
  // With no dialogue playing, or no sound manager given to it, the answer is "0", so "0" does not
  // prove that a voice is being heard.
  if (!hud.IsDialogPlaying() || !sounds) return kNo;
  // The voice is found by the name PlayVoice gave it, the decimal text id of the reply.
  CSound* sound = sounds->GetNameSnd(hud.GetReplySoundName());
  return YesNo(sound && sound->IsVoiceSilent());
}

// OnCommand compares the names without regard to case and takes the first match, so a repeated
// name would hide the later row. Lambdas whose sole result is null spell out const char*, since
// deduction would give them std::nullptr_t instead.
const Row kRows[] = {
    {"LookAt",
     [](CMainInterface& hud, const char* args) -> const char* {
       hud.LookAt(args, true);
       return nullptr;
     }},
    {"ImmediateLookAt",
     [](CMainInterface& hud, const char* args) -> const char* {
       hud.LookAt(args, false);
       return nullptr;
     }},
    {"IsInQCM", [](CMainInterface& hud, const char*) { return YesNo(hud.IsQcm()); }},
    {"SetProgressBarRange", [](CMainInterface&, const char*) -> const char* { return nullptr; }},
    {"UpdateProgressBar", UpdateProgressBar},
    {"CloseProgressBar", CloseProgressBar},
    {"OpenInventory",
     [](CMainInterface& hud, const char*) -> const char* {
       hud.OpenInventory();
       return nullptr;
     }},
    {"DisplayTimedMessage", DisplayTimedMessage},
    {"DisplayTakenObject",
     [](CMainInterface& hud, const char*) -> const char* {
       ShowTakenObject(hud, kTakenObjectText);
       return nullptr;
     }},
    {"DisplayUsedObject",
     [](CMainInterface& hud, const char*) -> const char* {
       ShowTakenObject(hud, kUsedObjectText);
       return nullptr;
     }},
    {"DisplayInfo", DisplayInfo},
    {"DisplayTimedInfo", DisplayTimedInfo},
    {"DisplayTextInfo",
     [](CMainInterface& hud, const char* args) {
       // The arguments are the text itself, not an id. Empty arguments hide the line, as
       // DisplayInfoText does for an empty text.
       hud.DisplayInfoText(args, CColor(kWhite));
       return kYes;
     }},
    {"DisplayTakeInfo", DisplayTakeInfo},
    {"DisplayUselessManip", DisplayUselessManip},
    {"ClearInfo", ClearInfo},
    {"DisplayDialog", Flag<&CMainInterface::DisplayDialog>},
    {"DisplayBackToGame", Flag<&CMainInterface::ShowBackToGame>},
    {"DisplayText", DisplayText},
    {"DisplayText2",
     [](CMainInterface& hud, const char* args) {
       hud.DisplayTextString(args, CColor(kWhite), 2);
       return kYes;
     }},
    {"ClearText",
     [](CMainInterface& hud, const char*) {
       // An empty text makes DisplayTextString deactivate the area and cancel a running timed
       // text.
       hud.DisplayTextString("", CColor(kWhite), 2);
       return kYes;
     }},
    {"AddItemToInventory", AddItemToInventory},
    {"LeaveDraggedItem",
     [](CMainInterface& hud, const char*) {
       hud.LeaveDraggedItem();
       return kYes;
     }},
    {"IsObjectOfClass", IsObjectOfClass},
    {"FillIdeogramBook", FillIdeogramBook},
    {"AddKnownIdeogram", AddKnownIdeogram},
    {"IsKnownIdeogram", IsKnownIdeogram},
    {"DisplayIdeogram", DisplayIdeogram},
    {"DisplayNewIdeogram", DisplayNewIdeogram},
    {"SetRetortPrice", SetRetortPrice},
    {"HasEnoughItem",
     [](CMainInterface&, const char* args) { return YesNo(CountOwnedObjects(args) >= 3); }},
    {"KlipsoAlreadyDone", InventoryFlagIsOne<kKlipsoFlag>},
    {"XulkadirAlreadyDone", InventoryFlagIsOne<kXulkadirFlag>},
    {"ChlorureDeSodiumAlreadyOwned", InventoryFlagIsOne<kSodiumFlag>},
    {"SetObjective", Objective<SetObjectiveId>},
    {"SetPriorityObjective", Objective<SetPriorityObjectiveId>},
    {"SetJump", SetJump},
    {"DisplayJump", Flag<&CMainInterface::DisplayJump>},
    {"IsJumpOK", IsJumpOK},
    {"DisplayBidon", Flag<&CMainInterface::DisplayBidon>},
    {"SetBidonLevel", Decimal<&CMainInterface::SetBidonLevel>},
    {"SetBidonMaxLevel", Decimal<&CMainInterface::SetBidonMaxLevel>},
    {"DisplaySablier", Flag<&CMainInterface::DisplaySablier>},
    {"SetSablierLevel", Decimal<&CMainInterface::SetSablierLevel>},
    {"SetSablierMaxLevel", Decimal<&CMainInterface::SetSablierMaxLevel>},
    {"DisplayAltimetre", Flag<&CMainInterface::DisplayAltimetre>},
    {"SetAltimetreLevel", Decimal<&CMainInterface::SetAltimetreLevel>},
    {"SetAltimetreMaxLevel", Decimal<&CMainInterface::SetAltimetreMaxLevel>},
    {"DisplayCapsuleSpeed", Flag<&CMainInterface::DisplayCapsuleSpeed>},
    {"SetCapsuleSpeed", Decimal<&CMainInterface::SetCapsuleSpeed>},
    {"DisplayArgent", Flag<&CMainInterface::DisplayArgent>},
    {"SetArgent", Decimal<&CMainInterface::SetArgent>},
    {"AddArgent", Decimal<&CMainInterface::AddArgent>},
    {"DisplayQI", Flag<&CMainInterface::DisplayQI>},
    {"SetQI", Decimal<&CMainInterface::SetQI>},
    {"AddQI", Decimal<&CMainInterface::AddQI>},
    {"HighlightQI", Flag<&CMainInterface::HighlightQI>},
    {"IsVoiceSilent", IsVoiceSilent},
};

}  // namespace

std::span<const HudCommandRow> HudCommandRows() { return kRows; }

// The text is kept in m_answer so that the pointer outlives the handler. The next call overwrites
// it, so a caller that needs the answer longer must copy it first.
const char* CMainInterface::Answer(std::string text) {
  m_answer = std::move(text);
  return m_answer.c_str();
}

// Null means either that the command is unknown or that its handler has nothing to answer; the two
// look the same to the caller.
const char* CMainInterface::OnCommand(const char* command, const char* arguments) {
  if (command == nullptr) return nullptr;
  // The rows of this table are searched before the dialogue rows, so a name present in both runs
  // the one here.
  for (std::span<const HudCommandRow> rows : {HudCommandRows(), HudDialogCommandRows()})
    for (const HudCommandRow& row : rows)
      if (host::EqualsNoCase(row.name, command)) return row.run(*this, arguments ? arguments : "");
  return nullptr;
}

}  // namespace Vorngen
