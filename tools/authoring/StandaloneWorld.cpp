// An engine core that reads level files outside the game.
#include "authoring/StandaloneWorld.h"

#include "host/CodePage.h"
#include "items/Item.h"
#include "script/Script.h"
#include "world/ItemLoaders.h"
#include "world/Level.h"

namespace authoring {

bool CStandaloneWorld::CEmptyScripts::ReadFile(const char* name, std::string& bytes) {
  // A table with an empty UnInitialize: a script deleted runs it (a scene of a refused level).
  const std::string table = Vorngen::CScript::TableNameOf(ToUpper1252(name ? name : ""));
  bytes = table + " = {}\nfunction " + table + ".UnInitialize() end\n";
  return true;
}

CStandaloneWorld::CStandaloneWorld(const std::string& folder) : m_core(new Vorngen::CCore(folder)) {
  Vorngen::CCore::SetInstance(m_core);
  m_core->GetScriptManager().SetSource(&m_scripts);
  m_core->GetScriptManager().Create("Scp\\Global.scp");
  m_files = std::make_unique<CLooseGameFiles>(m_core->GetFileManager(), folder);
  Vorngen::CItem::ClearLoaders();
  Vorngen::CFixedViewItem::RegisterLoader();
  Vorngen::CViewItem::RegisterLoader();
  Vorngen::CZoneItem::RegisterLoader();
}

CStandaloneWorld::~CStandaloneWorld() {
  m_core->DestroyLevels();
  Vorngen::CCore::SetInstance(nullptr);
  Vorngen::CItem::ClearLoaders();
}

std::unique_ptr<Vorngen::CLevel> CStandaloneWorld::Read(const std::string& name) {
  std::string levelName;
  Vorngen::CLevel* level = nullptr;
  Vorngen::CLevel::Load(name.c_str(), levelName, level);
  return std::unique_ptr<Vorngen::CLevel>(level);
}

}  // namespace authoring
