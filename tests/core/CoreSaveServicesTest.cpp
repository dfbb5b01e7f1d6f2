// The core's save services: script globals saved and loaded through the core's script manager,
// script blocks run only once the whole save checks out, the inventory taken whole or not at all.
#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include "CoreFakes.h"
#include "authoring/SaveFileWriter.h"
#include "core/save/SaveFile.h"
#include "engine/CoreLinks.h"
#include "script/ScriptFunction.h"
#include "support/LogCapture.h"

namespace {

using namespace coretest;
using authoring::SaveFileContent;
using authoring::SaveRecordContent;

class CoreSaveServices : public CoreTest {
 protected:
  CoreSaveServices() : services(*core) {
    core->GetFileManager().SetRoot((dir.Path() / "Datas").string().c_str());
    saves.SetServices(&services);
  }
  void Run(const char* code) { ASSERT_EQ(core->GetScriptManager().DoString(code), 0) << code; }
  static std::string Global(const char* name) {
    std::string value;
    CScriptFunction::GetGlobalString(name, value);
    return value;
  }
  bool Load(const SaveFileContent& content) {
    const std::vector<uint8_t> bytes = authoring::BuildSaveFile(content);
    return saves.LoadFromMemory(bytes.data(), bytes.size(), false);
  }

  CCoreSaveServices services;
  CSaveManager saves;
};

TEST_F(CoreSaveServices, GlobalsAreSavedAndLoadedThroughTheScripts) {
  Run("gArgent = 12.5 gNom = 'Iris' gPorte = 1");
  saves.AddEntry("gArgent", kSaveRecordNumber);
  saves.AddEntry("gNom", kSaveRecordString);
  saves.AddEntry("gPorte", kSaveRecordBoolean);
  ASSERT_TRUE(saves.Save(-2, nullptr, 0));
  Run("gArgent = 0 gNom = 'x' gPorte = 0");
  ASSERT_TRUE(saves.Load(-2, 0));
  EXPECT_EQ(Global("gArgent"), "12.5");
  EXPECT_EQ(Global("gNom"), "Iris");
  EXPECT_EQ(Global("gPorte"), "1");
}

TEST_F(CoreSaveServices, ScriptBlocksRunOnlyOnceTheWholeSaveChecksOut) {
  // BLOCKBYTES(file): what the scripts' LoadGlobalArray has left to read.
  lua_State* L = core->GetScriptManager().GetLuaState();
  lua_pushcfunction(L, [](lua_State* S) -> int {
    auto* file = static_cast<CSaveInput*>(lua_touserdata(S, 1));
    lua_pushnumber(S, file != nullptr ? static_cast<lua_Number>(file->Remaining()) : -1);
    return 1;
  });
  lua_setglobal(L, "BLOCKBYTES");
  Run("function LoadGlobalArray(file) gLoads = (gLoads or 0) + 1 gBlock = BLOCKBYTES(file) end");
  const std::vector<uint8_t> block = {'t', 's', 2, 0, 0, 0, 'o', 'k', 'n', 0, 0, 0x80, 0x3F};
  SaveFileContent content;
  content.records = {SaveRecordContent::Raw(kSaveRecordScriptBlock, block),
                     SaveRecordContent::Number("gArgent", 3.0f)};

  SaveFileContent damagedLater = content;
  damagedLater.records[1].nameLength = 300;
  SaveFileContent damagedBlock = content;
  damagedBlock.records[0].raw = {'s', 0, 0, 0, 0x7F, 'a'};  // a string past the end
  for (const SaveFileContent* damaged : {&damagedLater, &damagedBlock}) {
    testsupport::LogCapture log;
    EXPECT_FALSE(Load(*damaged));
    EXPECT_EQ(Global("gLoads"), "");
  }

  // Whole, the block runs once on its own bytes and the record after it reads in place.
  ASSERT_TRUE(Load(content));
  EXPECT_EQ(Global("gLoads"), "1");
  EXPECT_EQ(Global("gBlock"), std::to_string(block.size()));
  EXPECT_EQ(Global("gArgent"), "3");
}

// What a load keeps of the globals is put back raw: a global made since is removed, and a
// replaced globals table comes back.
TEST_F(CoreSaveServices, KeptGlobalsArePutBackAsTheyWere) {
  Run("gA = 1 gT = { 5 } gKept = gT");
  std::unique_ptr<CLoadUndo> one = services.KeepGlobals("gAbsent");
  std::unique_ptr<CLoadUndo> every = services.KeepGlobals(nullptr);
  ASSERT_TRUE(one && every);
  Run("gAbsent = 2 gA = 'x' gT = nil gNew = 3");
  one->Restore();
  EXPECT_EQ(Global("gAbsent"), "");
  EXPECT_EQ(Global("gA"), "x");
  Run("globals({ gOnly = 1 })");
  EXPECT_EQ(Global("gOnly"), "1");
  every->Restore();
  EXPECT_EQ(Global("gOnly"), "");
  EXPECT_EQ(Global("gNew"), "");
  EXPECT_EQ(Global("gA"), "1");
  Run("gSame = (gT == gKept) and 1 or 0");
  EXPECT_EQ(Global("gSame"), "1");
}

TEST_F(CoreSaveServices, TheMainInterfaceTakesTheInventoryWholeOrKeepsItsOwn) {
  SaveFileContent content;
  content.records = {SaveRecordContent::Inventory("Cle"), SaveRecordContent::Inventory("Lampe")};
  {
    testsupport::LogCapture log;
    EXPECT_FALSE(Load(content));  // no global object of these names
    core->AddItem(new FakeItem(core->journal, "Cle"));
    core->AddItem(new FakeItem(core->journal, "Lampe"));
    EXPECT_FALSE(Load(content));  // no main interface
    EXPECT_TRUE(log.Contains("pas d'interface principale"));
  }
  auto* main = new InventoryInterface(core->journal, "main");
  core->SetInterfaces(main, main);
  CItem* lampe = core->FindItem("Lampe");
  main->objects = {lampe};

  SaveFileContent tooMany;
  tooMany.records.assign(9, SaveRecordContent::Inventory("Cle"));
  tooMany.records.push_back(SaveRecordContent::Number("gArgent", 8.0f));
  {
    testsupport::LogCapture log;
    EXPECT_FALSE(Load(tooMany));
    EXPECT_TRUE(log.Contains("refuse l'inventaire"));
  }
  EXPECT_EQ(main->objects, std::vector<CItem*>{lampe});
  EXPECT_EQ(Global("gArgent"), "");

  ASSERT_TRUE(Load(content));
  EXPECT_EQ(main->objects, (std::vector<CItem*>{core->FindItem("Cle"), lampe}));
}

}  // namespace
