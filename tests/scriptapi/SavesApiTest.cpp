// Script functions of saves through a Lua state: slots saved, listed, queried and loaded; the
// registered globals and script tables that come back; the tagged values of script blocks; and
// damaged saves that are refused without changing anything.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScriptApiFixture.h"
#include "authoring/SaveFileWriter.h"
#include "core/save/SaveFile.h"
#include "core/save/SaveManager.h"
#include "engine/CoreLinks.h"
#include "game/GameSaveManager.h"

namespace scriptapitest {
namespace {

namespace fs = std::filesystem;

// What "scp\savearrays.scp" does: a table is written after its name, as a header, its length
// and its values (tables nested); reading it back sets the global of that name. gLoads counts
// the blocks read.
constexpr const char* kSaveArrays = R"(
function WriteValue(file, v)
  if type(v) == "table" then
    WriteTableHeader(file)
    WriteNumber(file, getn(v))
    for i = 1, getn(v) do WriteValue(file, v[i]) end
  elseif type(v) == "number" then
    WriteNumber(file, v)
  else
    WriteString(file, v)
  end
end
function ReadValue(file)
  local tag = ReadType(file)
  if tag == "n" then return ReadNumber(file) end
  if tag == "s" then return ReadString(file) end
  local t = {}
  ReadType(file)
  local n = ReadNumber(file)
  for i = 1, n do t[i] = ReadValue(file) end
  return t
end
function SaveGlobalArray(file, name)
  WriteString(file, name)
  WriteValue(file, getglobal(name))
end
function LoadGlobalArray(file)
  gLoads = (gLoads or 0) + 1
  ReadType(file)
  local name = ReadString(file)
  setglobal(name, ReadValue(file))
end
)";

// The save manager is not installed by the fixture: a test calls Use for that, which lets the
// first test run without one. Each test has its own directory, with the game files expected in
// Datas and the saves under Users.
class SavesApi : public ScriptApiTest {
 protected:
  SavesApi() : services(*core) {
    core->GetFileManager().SetRoot((dir.Path() / "Datas").string().c_str());
  }
  // The manager is a member of this fixture and dies before the core in the base class, so the
  // core has to give up its pointer first.
  ~SavesApi() override { core->SetSaveManager(nullptr); }

  // The services are set before the core can reach the manager. The core keeps a plain pointer, so
  // the manager must stay alive for as long as scripts may call save functions.
  void Use(CSaveManager& manager) {
    manager.SetServices(&services);
    core->SetSaveManager(&manager);
  }
  // The directory carries the name that the tests pass to UpdateTextSav, so that call has to name
  // 'Iris' for the files to be found here.
  fs::path Profile() const { return dir.Path() / "Users" / "Iris"; }
  // The open block's handle as the global F.
  void SetHandle(void* handle) {
    // A light userdata is a bare address that Lua neither owns nor checks. F keeps its value after
    // the block has closed, which the test of closed handles relies on.
    lua_State* L = core->GetScriptManager().GetLuaState();
    lua_pushlightuserdata(L, handle);
    lua_setglobal(L, "F");
  }
  // A file that cannot be opened gives an empty vector, so callers that need contents check for
  // that.
  static std::vector<uint8_t> Bytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
  }
  static void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // services is declared before saves, so it is destroyed after it and the manager's pointer to it
  // stays valid to the end.
  CCoreSaveServices services;
  CGameSaveManager saves;
};

TEST_F(SavesApi, WithoutASaveManagerEachFunctionReportsItsFailure) {
  struct Case {
    const char* call;
    const char* result;
  };
  // The failure value depends on the function: -1 for actions, nil for those that return text, and
  // 0 for GetUserdataSav. With a manager installed, that last function reports its failures as -1
  // instead.
  const Case cases[] = {
      {"SaveGameSav(1, 'Phare')", "-1"},
      {"SaveGameSavUserdata(1, 'Phare', 3)", "-1"},
      {"QuickSaveSav()", "-1"},
      {"RestaureGameSav(1)", "-1"},
      {"RestaureGameSavUserdata(1, 3)", "-1"},
      {"QuickLoadSav()", "-1"},
      {"SelectGameSav(1)", "-1"},
      {"IsEmptySav(1)", "-1"},
      {"UpdateTextSav('Iris')", "-1"},
      {"GetTextSav(0)", "nil"},
      {"GetUserdataSav(1)", "0"},
      {"GetSaveTime()", "nil"},
      {"UpdateGameSav()", "-1"},
      {"AddVariableSav('gArgent')", "-1"},
  };
  // The global has to exist, so that AddVariableSav fails for want of a manager and not because
  // the variable has no usable type.
  Run("gArgent = 3");
  for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
  EXPECT_TRUE(
      log.Contains("gArgent\nErreur ( CScriptFunction \\ AddVariableSav ) : pointeur de sauvegarde "
                   "invalide !\n"))
      << log.Text();
}

TEST_F(SavesApi, WrongArgumentTypesRaiseTheFunctionsError) {
  // A manager is installed so that the errors come from the argument types alone. Too many
  // arguments count as wrong too, as QuickSaveSav(1) shows.
  Use(saves);
  struct Case {
    const char* function;
    const char* call;
  };
  const Case cases[] = {
      {"SaveGameSav", "SaveGameSav('un', 'Phare')"},
      {"SaveGameSavUserdata", "SaveGameSavUserdata(1, 'Phare')"},
      {"RestaureGameSav", "RestaureGameSav()"},
      {"IsEmptySav", "IsEmptySav({})"},
      {"GetTextSav", "GetTextSav(nil)"},
      {"AddVariableSav", "AddVariableSav({})"},
      {"QuickSaveSav", "QuickSaveSav(1)"},
      {"WriteNumber", "WriteNumber('f', 1)"},
      {"WriteString", "WriteString(nil, {})"},
      {"ReadType", "ReadType(1)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Eval(c.call).rfind(std::string("error: error in function '") + c.function + "'.", 0),
              0u)
        << c.call << ": " << Eval(c.call);
  }
  // The refused AddVariableSav({}) must not leave an entry behind.
  EXPECT_TRUE(saves.Entries().empty());
}

TEST_F(SavesApi, SavedGlobalsAndTablesComeBackAfterALoad) {
  Use(saves);
  Run(kSaveArrays);
  Run(R"(
    gBig = 16777217  gArgent = 12.5  gNom = "Iris"  gCode = "42"
    gCarnet = { 1.5, "a\0b", { "nid", 7 }, "" }
    gLibre = "avant"
  )");
  // The values cover the awkward cases: a number too large for a float, a string of digits, and a
  // table holding a zero byte, a nested table and an empty string. gLibre is left out on purpose,
  // as the global a load must not touch.
  for (const char* name : {"gBig", "gArgent", "gNom", "gCode", "gCarnet"})
    EXPECT_EQ(Eval(std::string("AddVariableSav('") + name + "')"), "0") << name;
  EXPECT_EQ(Eval("UpdateTextSav('Iris')"), "0");
  EXPECT_EQ(Eval("IsEmptySav(1)"), "1");
  EXPECT_EQ(Eval("SaveGameSav(1, 'Phare')"), "0");
  // UpdateTextSav is called again after the save so that the slot queries which follow read a
  // listing that includes slot 1. IsEmptySav answers 1 for a free slot and 0 for a used one.
  EXPECT_EQ(Eval("UpdateTextSav('Iris')"), "0");
  EXPECT_EQ(Eval("GetTextSav(1)"), "'Phare'");
  EXPECT_EQ(Eval("GetTextSav(2)"), "nil");
  EXPECT_EQ(Eval("GetTextSav(-1)"), "nil");
  EXPECT_EQ(Eval("IsEmptySav(1)"), "0");
  EXPECT_EQ(Eval("IsEmptySav(2)"), "1");

  // Every registered global is overwritten, some with another type, so that a correct value
  // afterwards can only have come from the file.
  Run(R"(gBig = 0 gArgent = 0 gNom = "x" gCode = 0 gCarnet = nil gLibre = "apres")");
  EXPECT_EQ(Eval("RestaureGameSav(1)"), "0");
  // 16777217 is 2^24 + 1, one more than the largest run of whole numbers a 32-bit float can hold,
  // so it comes back as 16777216.
  EXPECT_EQ(Eval("gBig"), "16777216");  // stored as float32
  EXPECT_EQ(Eval("gArgent"), "12.5");
  EXPECT_EQ(Eval("gNom"), "'Iris'");
  EXPECT_EQ(Eval("gCode"), "'42'");  // a string holding a number stays a string
  EXPECT_EQ(Eval("gLoads"), "1");
  EXPECT_EQ(Eval("getn(gCarnet)"), "4");
  EXPECT_EQ(Eval("gCarnet[1]"), "1.5");
  // The three parts are the length 3, the second byte 0 and the rest 'b', joined as '30b'. A
  // reader that stopped at the zero byte would give length 1.
  EXPECT_EQ(Eval("strlen(gCarnet[2]) .. strbyte(gCarnet[2], 2) .. strsub(gCarnet[2], 3)"), "'30b'");
  EXPECT_EQ(Eval("gCarnet[3][1] .. gCarnet[3][2]"), "'nid7'");
  EXPECT_EQ(Eval("gCarnet[4]"), "''");
  EXPECT_EQ(Eval("gLibre"), "'apres'");  // not registered: keeps its value
}

// The record type comes from the value the global holds at the call. A false comparison is nil in
// this Lua, so gFaux is refused just like gAbsent, which was never set. "Inventory" with a capital
// stands for the object list and needs no global of that name.
TEST_F(SavesApi, AddVariableSavRegistersAfterTheGlobalsType) {
  Use(saves);
  Run(R"(
    gNombre = 3  gTexte = "trois"  gTable = {}  gFonction = function() end
    gVrai = (1 < 2)  gFaux = (2 < 1)  inventory = 5
  )");
  struct Case {
    const char* name;
    const char* result;
    int type;  // 0: not registered
    const char* logged;
  };
  const Case cases[] = {
      {"gNombre", "0", kSaveRecordNumber, nullptr},
      {"gTexte", "0", kSaveRecordString, nullptr},
      {"gTable", "0", kSaveRecordScriptBlock, nullptr},
      {"gVrai", "0", kSaveRecordNumber, nullptr},  // a comparison's true is 1
      {"Inventory", "0", kSaveRecordInventory, nullptr},
      {"inventory", "0", kSaveRecordNumber, nullptr},  // the global, not the object list
      {"gFaux", "-1", 0, "gFaux\nErreur ( CScriptFunction \\ AddVariableSav ) : type invalide !\n"},
      {"gFonction", "-1", 0, "type invalide"},
      {"gAbsent", "-1", 0, "type invalide"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    EXPECT_EQ(Eval(std::string("AddVariableSav('") + c.name + "')"), c.result);
    const auto it = saves.Entries().find(c.name);
    // A name that was not registered has no entry and is read as 0, so one comparison covers both
    // accepted and refused rows.
    EXPECT_EQ(it != saves.Entries().end() ? it->second : 0, c.type);
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    }
  }
  EXPECT_EQ(Eval("AddVariableSav(nil)"), "-1");

  // A second registration is refused, whatever the global now holds.
  log.Clear();
  // The global now holds a string, but the entry made for it as a number must stay as it was. The
  // message differs from the one for a wrong type, so the log tells the two refusals apart.
  Run("gNombre = 'quatre'");
  EXPECT_EQ(Eval("AddVariableSav('gNombre')"), "-1");
  EXPECT_TRUE(log.Contains(
      "gNombre\nErreur ( CScriptFunction \\ AddVariableSav ) : Erreur add variable !\n"))
      << log.Text();
  EXPECT_EQ(saves.Entries().at("gNombre"), kSaveRecordNumber);
}

// The type is fixed at registration: a number global that now holds a string saves the number
// the string converts to.
TEST_F(SavesApi, RegisteredNumberSavesWhatItsStringConvertsTo) {
  Use(saves);
  struct Case {
    const char* later;
    const char* loaded;
  };
  // '12.5' converts to 12.5, 'abc' is no number and gives 0, and a true comparison is already the
  // number 1.
  const Case cases[] = {{"'12.5'", "12.5"}, {"'abc'", "0"}, {"(1 < 2)", "1"}};
  Run("gArgent = 1");
  ASSERT_EQ(Eval("AddVariableSav('gArgent')"), "0");
  for (const Case& c : cases) {
    Run(std::string("gArgent = ") + c.later);
    ASSERT_EQ(Eval("SaveGameSav(-2, 'essai')"), "0") << c.later;
    // A value that no row expects, so the result that follows must come from the load.
    Run("gArgent = 'perdu'");
    EXPECT_EQ(Eval("RestaureGameSav(-2)"), "0") << c.later;
    EXPECT_EQ(Eval("gArgent"), c.loaded) << c.later;
  }
}

TEST_F(SavesApi, EntriesAreWrittenInByteOrderOfTheirNames) {
  Use(saves);
  Run("b = 1 a = 2 B = 3");
  // Registered in the order b, a, B, which is neither the expected order nor its reverse. By byte
  // value 'B' (0x42) comes before 'a' (0x61) and 'b' (0x62), giving "Bab".
  for (const char* name : {"b", "a", "B"})
    ASSERT_EQ(Eval(std::string("AddVariableSav('") + name + "')"), "0");
  CMemorySaveOutput out;
  ASSERT_EQ(saves.WriteRecords(out), 3);
  const std::vector<uint8_t>& bytes = out.Bytes();
  // A number record with a one-letter name takes 10 bytes: type 1, name length 4, name 1, float 4.
  // The letter therefore lies 5 bytes after the record's start, and the loop steps by 10.
  ASSERT_EQ(bytes.size(), 3u * (1 + 4 + 1 + 4));
  std::string order;
  for (size_t at = 0; at < bytes.size(); at += 10) {
    EXPECT_EQ(bytes[at], kSaveRecordNumber);
    order += static_cast<char>(bytes[at + 5]);
  }
  EXPECT_EQ(order, "Bab");
}

TEST_F(SavesApi, TaggedValuesAreWrittenAsTagAndValue) {
  CMemorySaveOutput out;
  {
    CScriptBlockScope block(out);
    SetHandle(block.Handle());
    Run("WriteTableHeader(F) WriteNumber(F, 1.5) WriteString(F, 'a\\0b') WriteString(F, nil) "
        "WriteString(F, 12)");
    // Checked while the block is still open, since the flag belongs to the scope object.
    EXPECT_FALSE(block.WriteFailed());
  }
  // A table header is the tag 't' alone. 1.5 is the float 0x3FC00000, lowest byte first. A string
  // has a four-byte count before its bytes, so its zero byte survives; nil is written as an empty
  // string and the number 12 as the text '12'.
  const std::vector<uint8_t> expected = {'t', 'n', 0, 0, 0xC0, 0x3F, 's', 3, 0, 0, 0, 'a', 0,
                                         'b', 's', 0, 0, 0,    0,    's', 2, 0, 0, 0, '1', '2'};
  EXPECT_EQ(out.Bytes(), expected);
}

TEST_F(SavesApi, TaggedValuesReadBackAndStopAtTheEnd) {
  // A string's count and bytes, the 4096th byte a 'Q', then a table tag.
  auto countAndBytes = [](int32_t count, size_t bytes) {
    // The count is written lowest byte first. Going through uint32_t gives a negative count plain
    // bit shifts: -1 becomes four 0xFF bytes.
    std::vector<uint8_t> v;
    for (int i = 0; i < 4; ++i)
      v.push_back(static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i)));
    for (size_t i = 0; i < bytes; ++i) v.push_back(i == 4095 ? 'Q' : 'x');
    v.push_back('t');
    return v;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* code;
    std::vector<std::string> results;
  };
  // Damaged input never raises an error. A negative count gives '' and leaves the next byte to be
  // read, a cut string gives the bytes that are there, a cut number gives 0, and ReadType gives
  // nil at the end. With a count of 5000 the 'Q' at index 4095 is the first byte dropped, and the
  // reader still skips to the 't' behind the string.
  const Case cases[] = {
      {"number", {'n', 0, 0, 0xC0, 0x3F}, "return ReadType(F), ReadNumber(F)", {"'n'", "1.5"}},
      {"string",
       {'s', 3, 0, 0, 0, 'a', 'b', 'c', 't'},
       "return ReadType(F), ReadString(F), ReadType(F), ReadType(F)",
       {"'s'", "'abc'", "'t'", "nil"}},
      {"negative count reads none",
       {'s', 0xFF, 0xFF, 0xFF, 0xFF, 'x'},
       "return ReadType(F), ReadString(F), ReadType(F)",
       {"'s'", "''", "'x'"}},
      {"string cut short",
       {'s', 10, 0, 0, 0, 'a', 'b'},
       "return ReadType(F), ReadString(F), ReadType(F)",
       {"'s'", "'ab'", "nil"}},
      {"number cut short", {'n', 1, 2}, "return ReadType(F), ReadNumber(F)", {"'n'", "0"}},
      {"empty", {}, "return ReadType(F), ReadNumber(F), ReadString(F)", {"nil", "0", "''"}},
      {"count of 5000: the first 4095 bytes, the next read after the string",
       countAndBytes(5000, 5000),
       "local s = ReadString(F) return strlen(s), strsub(s, 4095, 4095), ReadType(F)",
       {"4095", "'x'", "'t'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a fresh input and block, so reading starts at the first byte and nothing is
    // carried over from the row before.
    CMemorySaveInput in(c.bytes);
    CScriptBlockScope block(in);
    SetHandle(block.Handle());
    EXPECT_EQ(Run(c.code), c.results);
  }
}

TEST_F(SavesApi, AHandleReachesOnlyTheOpenBlock) {
  CMemorySaveOutput out;
  const std::vector<uint8_t> data = {'n', 0, 0, 0x80, 0x3F};
  CMemorySaveInput in(data);
  {
    // The block closes at the end of this scope while F keeps its handle, which makes F the stale
    // handle for the calls below.
    CScriptBlockScope closed(out);
    SetHandle(closed.Handle());
  }
  log.Clear();
  // With a stale handle ReadString returns nil, whereas at the end of an open block it returns ''.
  // A script can tell the two apart.
  EXPECT_EQ(Run("WriteNumber(F, 1) WriteString(F, 'x') return ReadType(F), ReadNumber(F), "
                "ReadString(F)"),
            (std::vector<std::string>{"nil", "0", "nil"}));
  EXPECT_TRUE(out.Bytes().empty());
  EXPECT_TRUE(
      log.Contains("Erreur ( CScriptFunction \\ WriteNumber ) : fichier de sauvegarde "
                   "invalide !"))
      << log.Text();

  // An input block is not written to, an output block not read from, a nested block hides the
  // outer one until it closes.
  CScriptBlockScope reading(in);
  SetHandle(reading.Handle());
  Run("WriteTableHeader(F) WriteNumber(F, 2)");
  // The refused writes must not have moved the read position, or the last check would not find 'n'
  // at the start.
  EXPECT_EQ(in.Position(), 0u);
  {
    CScriptBlockScope writing(out);
    SetHandle(writing.Handle());
    EXPECT_EQ(Eval("ReadType(F)"), "nil");
    // The outer block is still open, but while the inner one exists its handle is refused. Once
    // the inner scope has ended, the same F reads 'n' and 1 from the beginning.
    SetHandle(reading.Handle());
    EXPECT_EQ(Eval("ReadType(F)"), "nil");
  }
  EXPECT_TRUE(out.Bytes().empty());
  EXPECT_EQ(Run("return ReadType(F), ReadNumber(F)"), (std::vector<std::string>{"'n'", "1"}));
}

// A write the block's stream refuses makes the block, and so the save, fail.
TEST_F(SavesApi, ARefusedWriteFailsTheBlock) {
  class RefusingOutput : public CSaveOutput {
   public:
    // The size is added even when the write is refused. The total never falls, so after the first
    // refusal each later write that has any bytes is refused too.
    bool Write(const void*, size_t size) override { return (written += size) <= limit; }
    size_t written = 0;
    size_t limit = 0;
  };
  Run(kSaveArrays);
  Run("gCarnet = { 1, 'deux' }");
  // A full run gives the size of a complete block, from which the last limit is taken.
  CMemorySaveOutput whole;
  ASSERT_TRUE(services.SaveGlobalArray(whole, "gCarnet"));
  // The limits stop the writing at its start, inside the name string (a tag and a count take 5
  // bytes, then 7 for "gCarnet"), and at the very last byte. A failure at the last write must
  // count as much as one at the first.
  for (size_t limit : {size_t{0}, size_t{5}, whole.Size() - 1}) {
    RefusingOutput out;
    out.limit = limit;
    EXPECT_FALSE(services.SaveGlobalArray(out, "gCarnet")) << limit;
  }
}

TEST_F(SavesApi, DamagedOrTruncatedSavesAreRefusedAndChangeNothing) {
  Use(saves);
  Run(kSaveArrays);
  Run(R"(gArgent = 12.5 gNom = "Iris" gCarnet = { 1, "deux" })");
  for (const char* name : {"gArgent", "gNom", "gCarnet"})
    ASSERT_EQ(Eval(std::string("AddVariableSav('") + name + "')"), "0");
  ASSERT_EQ(Eval("UpdateTextSav('Iris')"), "0");
  ASSERT_EQ(Eval("SaveGameSav(-2, 'essai')"), "0");
  // Slot -2 makes a temporary save: the 2 is written with three digits and the user value 0 with
  // two.
  const fs::path path = Profile() / "Save002_00.tmp";
  const std::vector<uint8_t> valid = Bytes(path);
  ASSERT_FALSE(valid.empty());

  std::vector<std::pair<std::string, std::vector<uint8_t>>> damaged;
  // Every shorter length is tried, from an empty file to one that lacks just its last byte.
  for (size_t size = 0; size < valid.size(); ++size)
    damaged.emplace_back("cut to " + std::to_string(size),
                         std::vector<uint8_t>(valid.begin(), valid.begin() + size));
  // The table block's string "deux" claims more bytes than there are.
  std::vector<uint8_t> longString = valid;
  // The pattern is the string's count, 4 as four bytes, followed by its letters. Changing the
  // first byte to 0x40 makes the count 64, far more than the file has left.
  const uint8_t deux[] = {4, 0, 0, 0, 'd', 'e', 'u', 'x'};
  auto at = std::search(longString.begin(), longString.end(), std::begin(deux), std::end(deux));
  ASSERT_NE(at, longString.end());
  *at = 0x40;
  damaged.emplace_back("string past the end", longString);

  // Known values that differ from the saved ones, so a partly applied load would show. gLoads must
  // also still be nil after each refusal.
  Run(R"(gArgent = 0 gNom = "x" gCarnet = nil gLoads = nil)");
  for (const auto& [what, bytes] : damaged) {
    SCOPED_TRACE(what);
    WriteBytes(path, bytes);
    log.Clear();
    EXPECT_EQ(Eval("RestaureGameSav(-2)"), "-1");
    EXPECT_TRUE(log.Contains("Erreur")) << log.Text();
    EXPECT_EQ(Run("return gArgent, gNom, gCarnet, gLoads"),
              (std::vector<std::string>{"0", "'x'", "nil", "nil"}));
  }
  // The untouched bytes load from the same path, which shows that the refusals came from the
  // damage and not from the slot or the script.
  WriteBytes(path, valid);
  EXPECT_EQ(Eval("RestaureGameSav(-2)"), "0");
  EXPECT_EQ(Run("return gArgent, gNom, gCarnet[2], gLoads"),
            (std::vector<std::string>{"12.5", "'Iris'", "'deux'", "1"}));
}

// A load that fails while the scripts read a table back (LoadGlobalArray raising) puts back
// every global the load changed, the scripts' own included, and the inventory; it shows no
// thumbnail.
TEST_F(SavesApi, ALoadFailingInItsScriptsChangesNothing) {
  ASSERT_TRUE(saves.Init(20, 4, 3));
  Use(saves);
  Run(kSaveArrays);
  auto* main = new coretest::InventoryInterface(core->journal, "main");
  core->SetInterfaces(main, main);
  for (const char* name : {"Cle", "Lampe", "Carte"})
    core->AddItem(new coretest::FakeItem(core->journal, name));
  main->objects = {core->FindItem("Cle"), core->FindItem("Lampe")};
  Run(R"(gArgent = 12.5 gNom = "Iris" gCarnet = { 1, "deux" } gJournal = { "page" })");
  // Written in name order: the inventory, gArgent, gCarnet, gJournal, gNom.
  for (const char* name : {"Inventory", "gArgent", "gCarnet", "gJournal", "gNom"})
    ASSERT_EQ(Eval(std::string("AddVariableSav('") + name + "')"), "0") << name;
  ASSERT_EQ(Eval("UpdateTextSav('Iris')"), "0");
  ASSERT_EQ(Eval("SaveGameSav(1, 'Phare')"), "0");
  ASSERT_EQ(Eval("UpdateTextSav('Iris')"), "0");

  // This reader counts, sets the table and creates gNouveau before it fails on gJournal. By then
  // the inventory, gArgent and gCarnet have been loaded, so there is something to undo. gAvant
  // holds the same table as gCarnet, for an identity check afterwards.
  Run(R"(
    gArgent = 0 gNom = "x" gCarnet = { "autre" } gAvant = gCarnet gJournal = nil gLoads = nil
    function LoadGlobalArray(file)
      gLoads = (gLoads or 0) + 1
      ReadType(file)
      local name = ReadString(file)
      setglobal(name, ReadValue(file))
      gNouveau = "fait"
      if name == "gJournal" then error("journal illisible") end
    end
  )");
  // An inventory different from the saved one, so that its restoration can be seen.
  main->objects = {core->FindItem("Carte")};
  log.Clear();
  EXPECT_EQ(Eval("RestaureGameSav(1)"), "-1");
  EXPECT_TRUE(log.Contains("LoadGlobalArray")) << log.Text();
  // gCarnet == gAvant compares table identity: the old table itself must come back, not a copy of
  // it. gLoads and gNouveau return to nil although the failing script had set both.
  EXPECT_EQ(Run("return gArgent, gNom, gCarnet == gAvant, gCarnet[1], gJournal, gLoads, gNouveau"),
            (std::vector<std::string>{"0", "'x'", "true", "'autre'", "nil", "nil", "nil"}));
  EXPECT_EQ(main->objects, std::vector<CItem*>{core->FindItem("Carte")});
  EXPECT_FALSE(saves.IsThumbnailLoaded());

  // Read back without failing, the whole save is applied.
  Run("function LoadGlobalArray(file) ReadType(file) setglobal(ReadString(file), ReadValue(file)) "
      "end");
  // The file is the one that just failed; only the reader has changed.
  EXPECT_EQ(Eval("RestaureGameSav(1)"), "0");
  EXPECT_EQ(Run("return gArgent, gNom, gCarnet[2], gJournal[1]"),
            (std::vector<std::string>{"12.5", "'Iris'", "'deux'", "'page'"}));
  EXPECT_EQ(main->objects, (std::vector<CItem*>{core->FindItem("Cle"), core->FindItem("Lampe")}));
  EXPECT_TRUE(saves.IsThumbnailLoaded());
}

TEST_F(SavesApi, GameSavesKeepTheUserValueTheyWereMadeWith) {
  Use(saves);
  EXPECT_EQ(Eval("UpdateTextSav('Iris')"), "0");
  EXPECT_EQ(Eval("SaveGameSavUserdata(1, 'Phare', 7)"), "0");
  EXPECT_EQ(Eval("SaveGameSav(2, 'Tour')"), "0");
  authoring::SaveFileContent old;  // written before saves had a user block
  old.description = "Ancienne";
  old.thumbnail = true;
  // Slot 3 is a save without a user value. It still lists and loads, and GetUserdataSav gives -1
  // for it.
  ASSERT_TRUE(authoring::WriteSaveFile((Profile() / "Save.003").string(), old));
  authoring::SaveFileContent longest = old;  // the longest header the listing reads
  longest.description = std::string(255, 'd');
  longest.date = std::string(255, 't');
  longest.userValue = 9;
  ASSERT_TRUE(authoring::WriteSaveFile((Profile() / "Save.004").string(), longest));
  EXPECT_EQ(Eval("UpdateTextSav('Iris')"), "0");
  EXPECT_EQ(Run("return GetTextSav(1), GetTextSav(2), GetTextSav(3)"),
            (std::vector<std::string>{"'Phare'", "'Tour'", "'Ancienne'"}));
  log.Clear();
  EXPECT_EQ(
      Run("return GetUserdataSav(1), GetUserdataSav(2), GetUserdataSav(3), GetUserdataSav(4)"),
      (std::vector<std::string>{"7", "0", "-1", "9"}));
  // Slot 3's -1 is an answer, not a failure, so nothing is logged. The slots below return the same
  // -1 but log an error, and the log alone tells the two cases apart.
  EXPECT_FALSE(log.Contains("GetUserdataSav"));
  for (const char* slot : {"0", "5", "-1"}) {
    log.Clear();
    EXPECT_EQ(Eval(std::string("GetUserdataSav(") + slot + ")"), "-1") << slot;
    EXPECT_TRUE(log.Contains(
        "Erreur ( CScriptFunction \\ GetUserdataSav ) : erreur de récupération data !\n"));
  }
  EXPECT_EQ(Eval("RestaureGameSavUserdata(3, 0)"), "0");

  // Temporary saves are named after their user value.
  EXPECT_EQ(Eval("SaveGameSavUserdata(-2, 'essai', 5)"), "0");
  // Slot 2 and user value 5 give Save002_05.tmp. Loading with 6 asks for a name that was never
  // saved, hence the -1.
  EXPECT_TRUE(fs::is_regular_file(Profile() / "Save002_05.tmp"));
  EXPECT_EQ(Eval("RestaureGameSavUserdata(-2, 5)"), "0");
  EXPECT_EQ(Eval("RestaureGameSavUserdata(-2, 6)"), "-1");

  // The quick save has its own file, and the quick load reads that file back (slot 0's
  // "Save.000" does not exist).
  EXPECT_EQ(Eval("QuickSaveSav()"), "0");
  EXPECT_TRUE(fs::is_regular_file(Profile() / "Save.tmp"));
  ASSERT_FALSE(fs::exists(Profile() / "Save.000"));
  EXPECT_EQ(Eval("QuickLoadSav()"), "0");
  // With the file gone the quick load must fail, which proves that the success before it came from
  // this file.
  fs::remove(Profile() / "Save.tmp");
  EXPECT_EQ(Eval("QuickLoadSav()"), "-1");

  // The engine's own manager stores no user value and delivers none.
  CSaveManager engine;
  // The new manager has read no listing yet, so UpdateTextSav is called again. Slot 1 was saved
  // with the value 7, but this manager reports -1 and logs an error for it.
  Use(engine);
  EXPECT_EQ(Eval("UpdateTextSav('Iris')"), "0");
  EXPECT_EQ(Eval("GetTextSav(1)"), "'Phare'");
  log.Clear();
  EXPECT_EQ(Eval("GetUserdataSav(1)"), "-1");
  EXPECT_TRUE(log.Contains("erreur de récupération data"));
}

TEST_F(SavesApi, SlotQueriesAndTheSaveTime) {
  Use(saves);
  EXPECT_EQ(Eval("SelectGameSav(4)"), "0");  // nothing listed: its failure is not reported
  EXPECT_EQ(Eval("UpdateGameSav()"), "-1");  // no screen to copy
  // 'dd/dd/dddd dd:dd'
  const std::string time = Eval("GetSaveTime()");
  // Each '0' stands for any digit, and the other characters for a place where no digit may be. The
  // quotes that Eval puts around strings are part of the shape.
  const std::string shape = "'00/00/0000 00:00'";
  ASSERT_EQ(time.size(), shape.size()) << time;
  for (size_t i = 0; i < shape.size(); ++i) {
    // Both sides must agree, so a digit where a separator belongs fails as well. isdigit is
    // undefined for negative values, hence the cast to unsigned char.
    EXPECT_EQ(shape[i] == '0', std::isdigit(static_cast<unsigned char>(time[i])) != 0) << time;
  }
}

}  // namespace
}  // namespace scriptapitest
