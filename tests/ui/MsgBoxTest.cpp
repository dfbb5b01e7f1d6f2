// The message box: its buttons by kind and their anchors, the callback on a released button, the
// mouse taken by the box, the panorama's steering area, and boxes that move between interfaces.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "panorama/WarpItem.h"
#include "support/LogCapture.h"
#include "ui/MsgBox.h"

namespace uitest {
namespace {

coretest::Journal* g_made = nullptr;  // what the box's item factory made
std::vector<std::string> g_calls;     // the callback's calls

CItem* Background(const char* name, const char* file) {
  g_made->push_back(std::string("background ") + file);
  return new JournalItem(*g_made, name, 0.5f, 0.4f, kItemSprite);
}

CItem* Button(const char* name, const char* file, ScriptHandle script) {
  g_made->push_back(std::string("button ") + name + " " + file);
  auto* button = new JournalItem(*g_made, name, 0.1f, 0.05f, kItemButton);
  button->SetScriptHandle(script);
  return button;
}

void Callback(int owner, int button, int value) {
  g_calls.push_back(std::to_string(owner) + " " + std::to_string(button) + " " +
                    std::to_string(value));
}

const MsgBoxItemFactory kItems = {Background, Button};

class MsgBoxTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_made = &made;
    g_calls.clear();
    m_previous = CMsgBox::SetItemFactory(&kItems);
    Strings({{40, "Quit?", ""}, {185, "Yes", ""}, {186, "No", ""}});
    CMsgBox::SetBackgroundSprite("spr\\Popup.SPR");
    CMsgBox::SetButtonSlot(CMsgBox::kSlotA, "spr\\G.SPR", 185);
    CMsgBox::SetButtonSlot(CMsgBox::kSlotB, "spr\\D.SPR", 186);
    CMsgBox::SetButtonSlot(CMsgBox::kSlotC, "spr\\D.SPR", 186);
    CMsgBox::SetButtonSlot(CMsgBox::kSlotD, "spr\\G.SPR", 185);
    WidgetScript("Scp\\Interface.scp", "INTERFACE", "ui");
    ASSERT_TRUE(ui.Create("Scp\\Interface.scp"));
    ui.GetRootCell()->m_visible = false;
    auto* cell = new CLayoutCell("A", 0, 0, 0.5f, 0.5f, 0, -1, true, false);
    ui.GetRootCell()->AddCell(cell);
    core->SetInterfaces(&ui, &ui);
  }
  void TearDown() override {
    ui.Release();
    other.Release();
    CMsgBox::Release();
    CMsgBox::SetItemFactory(m_previous);
    core->SetInterfaces(nullptr, nullptr);
    g_made = nullptr;
    UiTest::TearDown();
  }
  static std::vector<float> CameraScreen() {
    const float* s = CWarpItem::GetCameraScreen();
    return {s[0], s[1], s[2], s[3]};
  }

  coretest::Journal made;  // outlives the boxes
  CInterface ui{640, 480};
  CInterface other{640, 480};

 private:
  const MsgBoxItemFactory* m_previous = nullptr;
};

TEST_F(MsgBoxTest, KindsChooseTheButtonsAndTheirAnchors) {
  struct Case {
    bool byId;
    int kind;
    std::vector<std::string> buttons;  // "anchor sprite" of buttons 1 to 3
  };
  const Case cases[] = {
      {true, 0, {"12 spr\\G.SPR"}},
      {false, 0, {}},
      {true, 1, {"12 spr\\G.SPR", "13 spr\\D.SPR"}},
      {false, 1, {"12 spr\\G.SPR", "13 spr\\D.SPR"}},
      {true, 2, {"12 spr\\G.SPR", "13 spr\\D.SPR"}},
      {false, 3, {"12 spr\\G.SPR", "3 spr\\D.SPR", "13 spr\\D.SPR"}},
      {true, 3, {"12 spr\\G.SPR", "3 spr\\D.SPR", "13 spr\\D.SPR"}},
  };
  for (const Case& c : cases) {
    made.clear();
    if (c.byId)
      CMsgBox::ShowHBox(1, c.kind, 40, 0.65f, 0.2f, nullptr, 0, -1);
    else
      CMsgBox::ShowTBox(1, c.kind, "Quit?", 0.65f, 0.2f, nullptr, 0, -1);
    CCompositeCell* box = CMsgBox::GetBoxCell();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(std::find(made.begin(), made.end(), "background spr\\Popup.SPR"), made.end());
    EXPECT_FLOAT_EQ(box->m_x, 0.25f);
    EXPECT_FLOAT_EQ(box->m_y, 0.3f);
    std::vector<std::string> buttons;
    for (int n = 1; n <= 3; ++n) {
      const std::string name = "MsgBox_Button" + std::to_string(n);
      CLayoutCell* cell = box->FindCell(name.c_str());
      if (!cell) continue;
      ASSERT_EQ(cell->GetItem(), CMsgBox::GetButton(n));
      const std::string made1 = "button " + name + " ";
      auto line = std::find_if(made.begin(), made.end(),
                               [&](const std::string& m) { return m.rfind(made1, 0) == 0; });
      ASSERT_NE(line, made.end());
      buttons.push_back(std::to_string(cell->m_anchor) + " " + line->substr(made1.size()));
    }
    EXPECT_EQ(buttons, c.buttons) << (c.byId ? "H" : "T") << c.kind;
    // Text and captions never take the mouse.
    for (CLayoutCell* cell : box->GetChildren()) {
      if (cell->m_name.rfind("MsgBox_Txt", 0) == 0) {
        EXPECT_FALSE(cell->m_visible);
      }
    }
  }
  made.clear();
  CMsgBox::ShowTBox(1, 4, "Quit?", 0, 0, nullptr, 0, -1);  // no box, the old one stays
  EXPECT_NE(CMsgBox::GetBoxCell(), nullptr);
  EXPECT_TRUE(made.empty());
}

TEST_F(MsgBoxTest, UnknownTextOrCaptionIdsLogAndBuildLess) {
  testsupport::LogCapture log;
  CMsgBox::ShowHBox(1, 1, 99, 0, 0, nullptr, 0, -1);
  EXPECT_EQ(CMsgBox::GetBoxCell(), nullptr);
  EXPECT_TRUE(
      log.Contains("Erreur ( CMsgBox \\ Init ) : Creation TxtItem (handle : 99) impossible."));
  CMsgBox::SetButtonSlot(CMsgBox::kSlotB, "spr\\D.SPR", 300);
  CMsgBox::ShowTBox(1, 3, "Quit?", 0, 0, nullptr, 0, -1);
  ASSERT_NE(CMsgBox::GetBoxCell(), nullptr);
  EXPECT_TRUE(log.Contains("(handle : 300) impossible."));
  EXPECT_NE(CMsgBox::GetButton(1), nullptr);
  EXPECT_EQ(CMsgBox::GetButton(2), nullptr);
  EXPECT_EQ(CMsgBox::GetButton(3), nullptr);
}

TEST_F(MsgBoxTest, ReleasingButton2CallsBackAndTheBoxTakesTheMouse) {
  ASSERT_TRUE(ui.ShowMessageTBox(7, 1, "Quit?", 0.65f, 0.2f, Callback, 42, 0));
  EXPECT_TRUE(ui.IsMessageBoxUp());
  EXPECT_EQ(ui.GetRootCell()->GetChildren().back(), CMsgBox::GetBoxCell());
  EXPECT_EQ(CMsgBox::GetScriptHandle(), ui.GetScriptHandle());  // 0: the interface's script
  EXPECT_EQ(CMsgBox::GetButton(2)->GetScriptHandle(), ui.GetScriptHandle());
  EXPECT_TRUE(CMsgBox::GetButton(2)->IsNotifyOn());
  EXPECT_EQ(CameraScreen(), (std::vector<float>{0, 0, 0, 0}));
  // Cell A lies outside the box: the box alone is hit while it is up.
  Mouse(50, 50, true);
  ui.Update(10);
  Mouse(50, 50);
  ui.Update(20);
  EXPECT_EQ(Widgets(), "");
  // Button 2 sits at the bottom right of the box: (0.65, 0.65) to (0.75, 0.7).
  Mouse(448, 324);
  ui.Update(30);
  Mouse(448, 324, true);
  ui.Update(40);
  EXPECT_TRUE(g_calls.empty());
  Mouse(448, 324);
  ui.Update(50);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"7 2 42"}));
  EXPECT_EQ(Widgets(),
            "ui MsgBox_Button2 Enter [MsgBox_Button2] 0;ui MsgBox_Button2 Clic [MsgBox_Button2] 1;"
            "ui MsgBox_Button2 Release [MsgBox_Button2] 1;");
  // The right button counts too; another cell of the box does not.
  CMsgBox::OnButtonEvent(ui.GetRootCell()->FindCell("A"), kItemEventRelease, 2);
  CMsgBox::OnButtonEvent(CMsgBox::GetBoxCell()->FindCell("MsgBox_Button1"), kItemEventRelease, 2);
  CMsgBox::OnButtonEvent(CMsgBox::GetBoxCell()->FindCell("MsgBox_Button1"), kItemEventClic, 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"7 2 42", "7 1 42"}));

  CCompositeCell* box = CMsgBox::GetBoxCell();
  ui.CloseMessageBox();
  EXPECT_FALSE(ui.IsMessageBoxUp());
  EXPECT_EQ(CMsgBox::GetBoxCell(), box);  // kept for the next box
  EXPECT_FALSE(box->m_active);
  EXPECT_FALSE(box->m_visible);
  EXPECT_EQ(ui.GetRootCell()->GetChildren().size(), 1u);
  EXPECT_EQ(CameraScreen(), (std::vector<float>{0, 1, 0, 1}));
}

// A callback that shows the next box rebuilds the box under the released button's cell.
TEST_F(MsgBoxTest, ABoxRebuiltFromItsOwnButtonsCallbackTakesTheMouseAtOnce) {
  static CInterface* host;
  host = &ui;
  const MsgBoxCallback next = [](int owner, int button, int value) {
    Callback(owner, button, value);
    host->ShowMessageTBox(8, 1, "Sure?", 0, 0, Callback, 43, 0);
  };
  ASSERT_TRUE(ui.ShowMessageTBox(7, 1, "Quit?", 0, 0, next, 42, 0));
  for (bool left : {false, true, false}) {  // over button 2, pressed, released
    Mouse(448, 324, left);
    ui.Update(10);
  }
  EXPECT_EQ(g_calls, (std::vector<std::string>{"7 2 42"}));
  ASSERT_NE(CMsgBox::GetBoxCell(), nullptr);
  EXPECT_TRUE(ui.IsMessageBoxUp());
  EXPECT_EQ(ui.GetHoveredCell(), nullptr);
  Widgets();
  for (bool left : {false, true, false}) {
    Mouse(448, 324, left);
    ui.Update(20);
  }
  EXPECT_EQ(g_calls, (std::vector<std::string>{"7 2 42", "8 2 43"}));
  EXPECT_EQ(Widgets(),
            "ui MsgBox_Button2 Enter [MsgBox_Button2] 0;ui MsgBox_Button2 Clic [MsgBox_Button2] 1;"
            "ui MsgBox_Button2 Release [MsgBox_Button2] 1;");
}

TEST_F(MsgBoxTest, ABoxGoingAwayIsFirstTakenOutOfTheInterfaceShowingIt) {
  ASSERT_TRUE(other.Create(""));
  ASSERT_TRUE(ui.ShowMessageHBox(1, 0, 40, 0, 0, Callback, 0, -1));
  // Another interface's release deletes the global box.
  other.Release();
  EXPECT_EQ(CMsgBox::GetBoxCell(), nullptr);
  EXPECT_FALSE(ui.IsMessageBoxUp());
  EXPECT_EQ(ui.GetRootCell()->GetChildren().size(), 1u);
  Mouse(448, 324);
  ui.Update(10);
  ui.Draw();
  // A new box shown by another interface leaves the first one's tree.
  ASSERT_TRUE(other.Create(""));
  ASSERT_TRUE(ui.ShowMessageHBox(1, 0, 40, 0, 0, Callback, 0, -1));
  ASSERT_TRUE(other.ShowMessageTBox(1, 1, "Sure?", 0, 0, Callback, 0, -1));
  EXPECT_FALSE(ui.IsMessageBoxUp());
  EXPECT_EQ(ui.GetRootCell()->GetChildren().size(), 1u);
  EXPECT_TRUE(other.IsMessageBoxUp());
  EXPECT_EQ(other.GetRootCell()->GetChildren().back(), CMsgBox::GetBoxCell());
  ui.Update(20);
  ui.Draw();
  // A closed box still holds the hovered cell until the next frame; deleting it forgets that.
  Mouse(448, 324);
  other.Update(30);
  ASSERT_EQ(other.GetHoveredCell(), CMsgBox::GetBoxCell()->FindCell("MsgBox_Button2"));
  other.CloseMessageBox();
  EXPECT_EQ(CMsgBox::GetHost(), &other);
  ASSERT_TRUE(ui.ShowMessageTBox(1, 1, "Again?", 0, 0, Callback, 0, -1));
  EXPECT_EQ(other.GetHoveredCell(), nullptr);
  other.Update(40);
  ui.CloseMessageBox();
  // The interface showing the box deletes it with nothing left pointing at it.
  ui.Release();
  EXPECT_EQ(CMsgBox::GetBoxCell(), nullptr);
  EXPECT_EQ(CMsgBox::GetHost(), nullptr);
}

}  // namespace
}  // namespace uitest
