// The HUD's command handler: the commands scripts and screens send to the in-game interface for
// its texts, info line, counters, gauges, ideograms, objectives and inventory queries.
#include <string>
#include <string_view>

#include "game/MainInterface.h"
#include "host/CodePage.h"

namespace Vorngen {

namespace {
// Rows land here as the commands are built.
const HudCommandRow kRows[] = {
    {"IsInQCM",
     [](CMainInterface& hud, const char*) -> const char* { return hud.IsQcm() ? "1" : "0"; }},
};
}  // namespace

std::span<const HudCommandRow> HudCommandRows() { return kRows; }

const char* CMainInterface::Answer(std::string text) {
  m_answer = std::move(text);
  return m_answer.c_str();
}

const char* CMainInterface::OnCommand(const char* command, const char* arguments) {
  if (command == nullptr) return nullptr;
  for (std::span<const HudCommandRow> rows : {HudCommandRows(), HudDialogCommandRows()})
    for (const HudCommandRow& row : rows)
      if (host::EqualsNoCase(row.name, command)) return row.run(*this, arguments ? arguments : "");
  return nullptr;
}

}  // namespace Vorngen
