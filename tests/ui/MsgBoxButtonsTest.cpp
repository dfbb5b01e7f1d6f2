// The game's message-box buttons: push buttons made from the slot's sprite file, sized by its
// frame relative to 800 x 600, raising their events to the box's script.
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "authoring/StringFileWriter.h"
#include "core/files/StringManager.h"
#include "ui/LayoutCell.h"
#include "ui/MsgBox.h"
#include "ui/items/ButtonItem.h"

namespace uitest {
namespace {

class MsgBoxButtonsTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallMsgBoxButtons();
    authoring::CStringFileWriter strings;
    strings.Add(185, "Oui");
    strings.Add(186, "Non");
    const std::string bytes = strings.Build();
    ASSERT_TRUE(core->GetStringManager().LoadFromMemory(bytes.data(), bytes.size()));
    AddSprite("spr\\Popup.SPR", {{400, 300}});
    AddSprite("spr\\G.SPR", {{80, 30}, {80, 30}, {80, 30}, {80, 30}});
    CMsgBox::SetBackgroundSprite("spr\\Popup.SPR");
    CMsgBox::SetButtonSlot(CMsgBox::kSlotA, "spr\\G.SPR", 185);
    CMsgBox::SetButtonSlot(CMsgBox::kSlotB, "spr\\Absent.SPR", 186);
  }
  void TearDown() override {
    CMsgBox::Release();
    CMsgBox::SetItemFactory(nullptr);
    WidgetTest::TearDown();
  }
};

TEST_F(MsgBoxButtonsTest, ButtonsArePushButtonsOfTheSlotSprite) {
  const ScriptHandle script = 5;
  CMsgBox::ShowTBox(1, 2, "Quitter ?", 0, 0, nullptr, 0, script);
  ASSERT_NE(CMsgBox::GetBoxCell(), nullptr);
  CItem* button = CMsgBox::GetButton(1);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetKind(), kItemButton);
  auto* push = static_cast<CButtonItem*>(button);
  ASSERT_NE(push->GetSprite(), nullptr);
  EXPECT_EQ(push->GetText(), nullptr);  // the caption is a cell of its own
  // 80 x 30 of 800 x 600 inside a box of 400 x 300.
  EXPECT_FLOAT_EQ(button->GetWidth(), 0.2f);
  EXPECT_FLOAT_EQ(button->GetHeight(), 0.1f);
  EXPECT_EQ(button->GetScriptHandle(), script);
  EXPECT_TRUE(button->IsNotifyOn());
  // A slot whose sprite cannot be loaded leaves its cell empty.
  CLayoutCell* second = CMsgBox::GetBoxCell()->FindCell("MsgBox_Button2");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetItem(), nullptr);
  EXPECT_EQ(CMsgBox::GetButton(2), nullptr);
}

}  // namespace
}  // namespace uitest
