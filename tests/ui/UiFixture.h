// Fixture of the interface framework tests: a 640x480 test core with a string table and script
// files, an item that journals its updates and draws, and the widget events the scripts receive.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <list>
#include <string>
#include <tuple>
#include <vector>

#include "authoring/StringFileWriter.h"
#include "core/CoreFakes.h"
#include "core/files/StringManager.h"
#include "display/InputState.h"
#include "script/ScriptTestSupport.h"
#include "ui/Interface.h"
#include "ui/LayoutCell.h"

namespace uitest {

using namespace Vorngen;

// An item of a given kind and size that journals "update NAME MS" and "draw NAME X Y".
class JournalItem : public CItem {
 public:
  JournalItem(coretest::Journal& journal, const char* name, float w = 0.1f, float h = 0.1f,
              ItemKind kind = kItemText)
      : CItem(kind), m_journal(journal) {
    Setup(name, 0, 0, w, h);
  }
  ~JournalItem() override { m_journal.push_back("delete " + m_name); }
  void Update(int32_t ms) override {
    CItem::Update(ms);
    m_journal.push_back("update " + m_name + " " + std::to_string(ms));
    if (onUpdate) onUpdate();
  }
  void Draw() override {
    char text[64];
    std::snprintf(text, sizeof text, " %.4g %.4g", m_x, m_y);
    m_journal.push_back("draw " + m_name + text);
  }

  std::function<void()> onUpdate;

 private:
  coretest::Journal& m_journal;
};

class UiTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    core->SetGameSize(640, 480);
    InputState.mouseX = InputState.mouseY = 0;
    InputState.buttons = 0;
  }
  void TearDown() override {
    InputState.mouseX = InputState.mouseY = 0;
    InputState.buttons = 0;
  }
  // Strings of the core's string manager: id, text and sound file.
  void Strings(const std::vector<std::tuple<int, std::string, std::string>>& entries) {
    authoring::CStringFileWriter writer;
    for (const auto& [id, text, sound] : entries) writer.Add(id, text, sound);
    const std::string bytes = writer.Build();
    ASSERT_TRUE(core->GetStringManager().LoadFromMemory(bytes.data(), bytes.size()));
  }
  // A script file whose WidgetNotify appends "TAG cell event [item] argument" to gWidget.
  void WidgetScript(const std::string& file, const std::string& table, const std::string& tag) {
    core->scriptFiles.files[file] =
        table + " = {}\nfunction " + table +
        ".WidgetNotify(cell, event, item, argument)\n"
        "  gWidget = (gWidget or '') .. '" +
        tag + " ' .. cell .. ' ' .. event .. ' [' .. item .. '] ' .. argument .. ';'\nend\n";
  }
  std::string Global(const char* name) {
    ScriptValue v;
    v.kind = -1;
    core->GetScriptManager().GetValueWithName(name, &v);
    return v.kind == 2 ? v.text : "";
  }
  // A global script function that runs the call.
  void ScriptCall(const char* name, std::function<void()> call) {
    scripttest::RegisterCall(core->GetScriptManager(), m_calls, name, std::move(call));
  }
  // Appends a mark to the same log as the widget events.
  void Mark(const std::string& mark) {
    core->GetScriptManager().DoString(("gWidget = (gWidget or '') .. '" + mark + ";'").c_str());
  }
  // Takes the events logged so far.
  std::string Widgets() {
    std::string events = Global("gWidget");
    core->GetScriptManager().DoString("gWidget = ''");
    return events;
  }
  // The mouse at a pixel of the game screen with the buttons held, latched as a frame start.
  void Mouse(int x, int y, bool left = false, bool right = false) {
    InputState.mouseX = x;
    InputState.mouseY = y;
    InputState.buttons = (left ? 1 : 0) | (right ? 2 : 0);
    core->LatchButtons();
  }

 private:
  std::list<std::function<void()>> m_calls;
};

}  // namespace uitest
