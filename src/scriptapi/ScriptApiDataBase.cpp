// Script functions of the documentary database and printing: filling and browsing the database,
// the three hand-registered functions that return several values, and the print jobs and
// settings of the core's print manager.
#include <cstring>
#include <string>

extern "C" {
#include <lua.h>
}

#include "core/DataBase.h"
#include "core/files/StringManager.h"
#include "core/print/PrintManager.h"
#include "engine/Core.h"
#include "scriptapi/ScriptApiFamilies.h"
#include "scriptapi/ScriptWrapper.h"
#include "ui/Interface.h"

namespace Vorngen {
namespace {

// Dereferenced without a test: the core must exist before a script calls any function that goes
// through here.
CCore& Core() { return *CCore::GetInstance(); }
CDataBase& DataBase() { return Core().GetDataBase(); }

// ---- the database ----

int CreateDatabase(const char* script) { return script && DataBase().Create(script) ? 0 : -1; }

// Empties the database but does not destroy the object, which is reached through the core; it
// answers 0 in every case.
int DestroyDatabase() {
  DataBase().Clear();
  return 0;
}

// The convention of most functions here: 0 for success, -1 for failure, so a script must not test
// the result as a boolean.
int AddChapter(int32_t chapter, int32_t title) {
  return DataBase().AddChapter(chapter, title) ? 0 : -1;
}

int AddSubChapter(int32_t chapter, int32_t subChapter, int32_t title) {
  return DataBase().AddSubChapter(chapter, subChapter, title) ? 0 : -1;
}

// title, text and pictureText are string ids, not texts; GetCardFunction looks them up in the
// string manager when the card is read.
int AddCard(int32_t chapter, int32_t subChapter, int32_t card, int32_t title, int32_t text,
            const char* picture, int32_t pictureText, int32_t pictureLine) {
  // The values follow the order of the record, not of the parameters: the picture name goes last,
  // and null becomes an empty name. The card's own handle is not among them; AddCard receives it
  // separately.
  CDataBaseCard record{1,    chapter,     subChapter,  title,
                       text, pictureText, pictureLine, picture ? picture : ""};
  return DataBase().AddCard(card, &record) ? 0 : -1;
}

int SetCard(int32_t card) { return DataBase().SetCurCardByHandle(card) ? 0 : -1; }

// This and GetPrevCard hand on the database's answer as it is, not the 0 or -1 of SetCard.
int32_t GetNextCard() { return DataBase().GetNextCardByHandle(); }

int32_t GetPrevCard() { return DataBase().GetPrevCardByHandle(); }

// ---- printing ----

int CreatePrintManager() { return Core().BuildPrintManager() ? 0 : -1; }

int DestroyPrintManager() {
  Core().DestroyPrintManager();
  return 0;
}

// Runs the job on the core's print manager: -1 without one or when the job fails.
template <class Job>
int Print(Job job) {
  // Looked up at each call and not kept, because scripts can create and destroy the manager
  // between two calls.
  CPrintManager* printer = Core().GetPrintManager();
  return printer && job(*printer) ? 0 : -1;
}

int PrintScreenshot() {
  return Print([](CPrintManager& p) { return p.PrintScreenshot(); });
}

// Any flag other than 0 counts as true, so 2 and -1 act like 1.
int PrintDatabase(int32_t flag) {
  return Print([flag](CPrintManager& p) { return p.PrintDatabase(flag != 0); });
}

int PrintChapter(int32_t chapter, int32_t flag) {
  return Print([=](CPrintManager& p) { return p.PrintChapter(chapter, flag != 0); });
}

int PrintCard(int32_t card, int32_t mode) {
  return Print([=](CPrintManager& p) { return p.PrintCardByHandle(card, mode); });
}

// The setter reports nothing, so the job returns true itself, and -1 can only mean that there is
// no print manager.
int SetGreyscale(int32_t on) {
  return Print([on](CPrintManager& p) {
    p.SetGreyscale(on != 0);
    return true;
  });
}

// Does not go through Print, whose 0 means success: here 0 is the setting off, 1 on, and -1 no
// manager.
int32_t GetGreyscale() {
  CPrintManager* printer = Core().GetPrintManager();
  return printer ? (printer->GetGreyscale() ? 1 : 0) : -1;
}

// Scripts use their own quality numbers. QualityFromScript converts them here and QualityToScript
// converts back in GetQuality, so a change to one needs the matching change to the other.
int SetQuality(int32_t quality) {
  return Print([quality](CPrintManager& p) {
    p.SetPrintQuality(CPrintManager::QualityFromScript(quality));
    return true;
  });
}

int32_t GetQuality() {
  CPrintManager* printer = Core().GetPrintManager();
  return printer ? CPrintManager::QualityToScript(printer->GetPrintQuality()) : -1;
}

// ---- registered by hand: several results ----
// Each takes its numbers from the last arguments given; with fewer arguments than it needs it
// answers -1 rather than read below them.

int32_t LastArgument(lua_State* L, int fromTop) { return ToScriptInt(L, lua_gettop(L) - fromTop); }

// Returns the count of pushed results, so that a caller can end with return PushFailure(L). The
// script then gets the single value -1 in place of the full set.
int PushFailure(lua_State* L) {
  lua_pushnumber(L, -1);
  return 1;
}

int SetCurChapterFunction(lua_State* L) {
  if (lua_gettop(L) < 1) return PushFailure(L);
  // The conversion wraps a negative number: -1 becomes index 4294967295.
  const auto index = static_cast<unsigned>(LastArgument(L, 0));
  // Declared outside the lambda, which only fills them; the Lua stack is touched again after the
  // engine call. -1 is both the starting value and the database's failure answer.
  int chapter = -1;
  int subChapter = 0;
  std::string links;
  ScriptCallEngine("SetCurChapter", [&] {
    CDataBase& db = DataBase();
    chapter = db.SetCurChapterByIndex(index);
    // Leaves only the lambda; the test after the engine call reports the failure.
    if (chapter == -1) return;
    db.BuildSubChapterLinkText(index, links);
    // Reads the current selection, so it must follow SetCurChapterByIndex.
    subChapter = db.GetCurSubChapterHandle();
  });
  if (chapter == -1) return PushFailure(L);
  // On success the first result is the chapter handle, not 0, followed by the link text and the
  // current subchapter handle.
  lua_pushnumber(L, chapter);
  lua_pushlstring(L, links.data(), links.size());
  lua_pushnumber(L, subChapter);
  return 3;
}

int SetCurSubChapterFunction(lua_State* L) {
  if (lua_gettop(L) < 2) return PushFailure(L);
  // Counted from the top: with two arguments these are indexes 1 and 2, with three they are 2 and
  // 3, and the first is ignored.
  const int32_t chapter = LastArgument(L, 1);
  const int32_t subChapter = LastArgument(L, 0);
  bool found = false;
  std::string links;
  ScriptCallEngine("SetCurSubChapter", [&] {
    CDataBase& db = DataBase();
    // The link text is built only once the subchapter was accepted, and both steps must succeed
    // for the script to get more than -1.
    found = db.SetCurSubChapterByHandle(chapter, subChapter) &&
            db.BuildCardLinkText(chapter, subChapter, links);
  });
  if (!found) return PushFailure(L);
  lua_pushnumber(L, 0);
  lua_pushlstring(L, links.data(), links.size());
  return 2;
}

int GetCardFunction(lua_State* L) {
  if (lua_gettop(L) < 1) return PushFailure(L);
  const int32_t handle = LastArgument(L, 0);
  // text, title, picture file, picture text, picture line
  std::string texts[5];
  bool found = false;
  ScriptCallEngine("GetCard", [&] {
    const CDataBaseCard* card = DataBase().GetCardByHandle(handle);
    if (!card) return;
    CStringManager& strings = Core().GetStringManager();
    // An id without a string gives an empty text, as std::string cannot be built from null. The
    // lambda returns a copy, so nothing pushed later depends on the string manager's memory.
    auto text = [&](int id) {
      const char* t = strings.GetString(id);
      return std::string(t ? t : "");
    };
    texts[0] = text(card->text);
    texts[1] = text(card->title);
    // Already a file name, so it is not looked up like the four ids around it.
    texts[2] = card->pictureFile;
    texts[3] = text(card->pictureText);
    texts[4] = text(card->pictureCaption);
    // Set last, so it is true only when all five texts are filled.
    found = true;
  });
  if (!found) return PushFailure(L);
  lua_pushnumber(L, 0);
  // The array order is the order scripts receive, with the text before the title; reordering it
  // would break their assignments. With the leading 0 this makes the six results returned.
  for (const std::string& t : texts) lua_pushlstring(L, t.data(), t.size());
  return 6;
}

// ---- document viewer ----

int32_t ShowBaseDoc(const char* level, int32_t handle) {
  // The position in the table is the code handed to the interface: "INDEX" gives 0 and "CARD"
  // gives 3. The loop bound of 4 must follow the table's length.
  static constexpr const char* kLevels[] = {"INDEX", "CHAPTER", "SUBCHAPTER", "CARD"};
  CInterface* interface = Core().GetCurInterface();
  if (!interface || !level) return -1;
  // The comparison is case-sensitive, so "Card" matches nothing and the function answers -1.
  for (int code = 0; code < 4; ++code)
    if (std::strcmp(level, kLevels[code]) == 0)
      return interface->ShowBaseDoc(code, handle) ? 0 : -1;
  return -1;
}

int32_t CloseBaseDoc() {
  CInterface* interface = Core().GetCurInterface();
  // Without a current interface the answer is -1, the same as when the interface refuses to close.
  return interface && interface->CloseBaseDoc() ? 0 : -1;
}

const ScriptFunctionRegistration kRows[] = {
    ScriptRow<"CreateDatabase", CreateDatabase>(),
    ScriptRow<"DestroyDatabase", DestroyDatabase>(),
    ScriptRow<"AddChapter", AddChapter>(),
    ScriptRow<"AddSubChapter", AddSubChapter>(),
    ScriptRow<"AddCard", AddCard>(),
    ScriptRow<"SetCard", SetCard>(),
    ScriptRow<"GetNextCard", GetNextCard>(),
    ScriptRow<"GetPrevCard", GetPrevCard>(),
    ScriptRow<"ShowBaseDoc", ShowBaseDoc>(),
    ScriptRow<"CloseBaseDoc", CloseBaseDoc>(),
    ScriptRow<"CreatePrintManager", CreatePrintManager>(),
    ScriptRow<"DestroyPrintManager", DestroyPrintManager>(),
    ScriptRow<"PrintScreenshot", PrintScreenshot>(),
    ScriptRow<"PrintDatabase", PrintDatabase>(),
    ScriptRow<"PrintChapter", PrintChapter>(),
    ScriptRow<"PrintCard", PrintCard>(),
    ScriptRow<"SetGreyscale", SetGreyscale>(),
    ScriptRow<"GetGreyscale", GetGreyscale>(),
    ScriptRow<"SetQuality", SetQuality>(),
    ScriptRow<"GetQuality", GetQuality>(),
};

// The host functions the script manager registers by hand, beside the package.
const ScriptFunctionRegistration kHandWrittenRows[] = {
    {"SetCurChapter", SetCurChapterFunction},
    {"SetCurSubChapter", SetCurSubChapterFunction},
    {"GetCard", GetCardFunction},
};

}  // namespace

// Kept apart from the handwritten list because InstallScriptApi passes the two separately: these
// rows carry wrappers made by ScriptRow, while the others are raw Lua functions that push several
// results themselves.
ScriptWrapperList DataBaseScriptFunctions() { return kRows; }

ScriptWrapperList HandWrittenDataBaseScriptFunctions() { return kHandWrittenRows; }

}  // namespace Vorngen
